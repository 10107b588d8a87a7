# bash completion for terevox(1)
#
# Options that take a value, each with its choices: a list of words, @files
# for a file name, or empty for a free value (a number, a name) where nothing
# is offered.
declare -gA _terevox_values=(
  [--mode]="whole block"          [-m]="whole block"
  [--type]="byte word dword"      [-t]="byte word dword"
  [--blocksize-x]=""  [--blocksize-y]=""  [--blockspace]=""
  [--blocknumber-x]="" [--blocknumber-y]="" [--maxsize]=""
  [--label]=""                    [-l]=""
  [--preview]="@files"
  [--syntax]="classic masm nasm gas ca65 c"  [--radix]="16"
  [--tile-table]="dw dd"          [--offset]=""  [--length]=""
  [--palette]="vga rgb"            [--jobs]=""
  [--layout]=""  [--bpp]=""  [--bit-order]="msb lsb"
  [--unique]="flips"  [--tile-base]=""  [--map-entry]="byte word"  [--flip-bits]=""
  [--remap]="@files"               [--remap-format]="rgb vga"
  [--transparent]=""  [--sprite-code]="13h modex"  [--stride]=""
  [--compress]="packbits lz4"     [--piece]=""
  [--depfile]="@files"             [--save-recipe]="@files"
)
# Options without a value.
_terevox_flags="--no-blkinfo --no-filesize --no-date --no-filename --no-label
                --decode --progress --crlf --c-static --tile-labels --pixels --raw --info
                --remap-nearest --mask --tilemap
                --decompressor --decompress
                -h --help -V --version"

_terevox() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local option="" k
  # "=" is a word break: "--mode=bl" arrives as "--mode" "=" "bl".
  if [[ $cur == "=" ]]; then
    option=$prev cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD >= 2)); then
    option=${COMP_WORDS[COMP_CWORD-2]}
  elif [[ -v _terevox_values[$prev] ]]; then
    option=$prev
  fi
  # After "--" every word is an operand.
  for ((k = 1; k < COMP_CWORD; k++)); do
    [[ ${COMP_WORDS[k]} == "--" ]] && option="" && break
  done
  if [[ $k == "$COMP_CWORD" && -n $option && -v _terevox_values[$option] ]]; then
    if [[ ${_terevox_values[$option]} == @files ]]; then
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -W "${_terevox_values[$option]}" -- "$cur")
    fi
    return
  fi
  # A lone "-" offers the options too.
  if [[ $k == "$COMP_CWORD" && $cur == -* ]]; then
    local words="$_terevox_flags" name
    for name in "${!_terevox_values[@]}"; do
      [[ $name == --* ]] && words+=" $name=" || words+=" $name"
    done
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    # "--mode=" waits for its value.
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return
  fi
  # The operands INPUT and OUTPUT: file names ("-" is standard output).
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _terevox terevox
