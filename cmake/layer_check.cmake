# Included from tests/ once every target of src/ is declared. Writes, for
# tools/check_includes.py, every target built from src/ with the
# project targets it links and its sources, and adds that check as a test:
# an include of a layer the including target does not link, or an include
# circle, fails it.
function(terevox_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    terevox_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(terevox_write_layer_targets file)
  terevox_collect_targets(${PROJECT_SOURCE_DIR}/src targets)
  set(text "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    string(APPEND text "target ${target}\n")
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link ${links})
      # Aliases (terevox::engine) by the names of their targets.
      if(TARGET ${link})
        get_target_property(real ${link} ALIASED_TARGET)
        if(real)
          set(link ${real})
        endif()
        if(link IN_LIST targets)
          string(APPEND text "link ${link}\n")
        endif()
      endif()
    endforeach()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      string(APPEND text "source ${source}\n")
    endforeach()
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

set(TEREVOX_LAYER_TARGETS ${PROJECT_BINARY_DIR}/layer_targets.txt)
terevox_write_layer_targets(${TEREVOX_LAYER_TARGETS})
add_test(NAME include_layers
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_includes.py
                 ${TEREVOX_LAYER_TARGETS} ${PROJECT_SOURCE_DIR}/src)
