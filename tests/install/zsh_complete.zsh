#!/usr/bin/env zsh
# Completes each LINE in an interactive zsh (on a pseudo-terminal) with the
# completion functions of FPATH_DIR, printing "== LINE" and then each
# candidate the completion offered, one a line.
# usage: zsh_complete.zsh FPATH_DIR LINE...
zmodload zsh/zpty || exit 3
local dir=$1; shift
zpty z zsh -f -i
zpty -w z "PROMPT=''; RPROMPT=''; setopt nobeep; fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "zstyle ':completion:*' menu no; terevox() { }"
# Every candidate passes through compadd; the quotes keep the terminal's
# echo of these definitions from looking like their output.
zpty -w z 'compadd () {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return $?; fi
  typeset -a __hits
  builtin compadd -A __hits "$@"
  local h
  for h in $__hits; do print -r -- "<ca""nd>$h</ca""nd>"; done
  builtin compadd "$@"
}'
zpty -w z 'finish () { print -r -- "<do""ne>"; }'
local text line
for text in "$@"; do
  # (zsh empties comppostfuncs after each completion.)
  zpty -w z 'comppostfuncs=(finish)'
  zpty -n -w z "$text"$'\t'
  local out=""
  while zpty -r -t z line 2>/dev/null || { sleep 0.02; zpty -r z line; }; do
    out+=$line
    [[ $out == *"<done>"* ]] && break
  done
  print -r -- "== $text"
  print -r -- ${out//<cand>/$'\n'<cand>} | sed -n 's/^<cand>\(.*\)<\/cand>.*/\1/p'
  zpty -n -w z $'\C-u'
done
zpty -d z
