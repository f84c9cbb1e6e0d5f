# bash completion for quorvanectl
#
# Key and effect names come from quorvanectl itself ('assign --list',
# 'lighting set --help'), so they are the names the window shows, in English
# and in the window's language.

# The names of one section of 'assign --list' ("Keys", "Mouse", "Multimedia"),
# one a line.
_quorvanectl_key_names() {
  quorvanectl assign --list 2>/dev/null | awk -v want="$1" '
    /^[^ ]/ { section = index($0, want) == 1; next }
    section && substr($0, 1, 2) == "  " {
      name = substr($0, 3, 20); sub(/ +$/, "", name)
      if (name !~ /\.\./) print name
    }'
}

# The English effect names of 'lighting set --help', one a line.
_quorvanectl_effect_names() {
  quorvanectl lighting set --help 2>/dev/null |
    sed -n 's/^ *[0-9]\{1,3\}  \([^,]*\).*/\1/p'
}

# COMPREPLY from names one a line (they may hold spaces), each escaped for the
# shell, with an optional prefix such as "key:".
_quorvanectl_reply() {
  local prefix=$1 names=$2 IFS=$'\n' name
  COMPREPLY=()
  for name in $names; do
    [[ "$prefix$name" == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$prefix$name")")
  done
  # bash completes only what follows the last ':' of the word.
  if [[ -n "$prefix" ]] && declare -F __ltrim_colon_completions >/dev/null; then
    __ltrim_colon_completions "$cur"
  fi
}

_quorvanectl() {
  local cur prev words cword
  # key:NAME and media:NAME are one word, though ':' breaks words in bash.
  _init_completion -n : || return
  local commands="info profile keys export import undo assign macro lighting colours doctor autostart help"
  local i command="" position=0
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
      --device) ((i++)) ;;
      -*) ;;
      *)
        if [[ -z "$command" ]]; then
          command="${words[i]}"
        else
          ((position++))
        fi
        ;;
    esac
  done
  # A name typed with a backslash before its space is matched as typed.
  cur=${cur//\\ / }
  if [[ -z "$command" ]]; then
    COMPREPLY=($(compgen -W "$commands --device --help" -- "$cur"))
    return
  fi
  case "$prev" in
    --profile) COMPREPLY=($(compgen -W "1 2 3" -- "$cur")); return ;;
    --file) _filedir; return ;;
    --effect) _quorvanectl_reply "" "$(_quorvanectl_effect_names)"; return ;;
    --polling-rate) COMPREPLY=($(compgen -W "1000 500 250 125" -- "$cur")); return ;;
    --brightness | --speed) COMPREPLY=($(compgen -W "0 1 2 3 4 5" -- "$cur")); return ;;
    --direction) COMPREPLY=($(compgen -W "first second" -- "$cur")); return ;;
    --multicolour) COMPREPLY=($(compgen -W "on off" -- "$cur")); return ;;
    --colour-choice) COMPREPLY=($(compgen -W "red yellow green blue" -- "$cur")); return ;;
  esac
  case "$command" in
    info | doctor) COMPREPLY=($(compgen -W "--json --help" -- "$cur")) ;;
    profile) COMPREPLY=($(compgen -W "1 2 3 --help" -- "$cur")) ;;
    keys) COMPREPLY=($(compgen -W "--profile --json --help" -- "$cur")) ;;
    undo) COMPREPLY=($(compgen -W "--help" -- "$cur")) ;;
    export | import) _filedir fwc ;;
    assign)
      if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "--list --profile --help" -- "$cur"))
      elif ((position == 0)); then
        _quorvanectl_reply "" "$(_quorvanectl_key_names Keys)"$'\n'"$(printf 'G%d\n' {1..18})"
      elif [[ "$cur" == key:* ]]; then
        _quorvanectl_reply "key:" "$(_quorvanectl_key_names Keys)"$'\n'"$(_quorvanectl_key_names Mouse)"
      elif [[ "$cur" == media:* ]]; then
        _quorvanectl_reply "media:" "$(_quorvanectl_key_names Multimedia)"
      else
        COMPREPLY=($(compgen -W "key: media: function: macro: disabled default" -- "$cur"))
        compopt -o nospace 2>/dev/null
      fi
      ;;
    macro) COMPREPLY=($(compgen -W "list show create rename delete export --help" -- "$cur")) ;;
    lighting)
      if ((position == 0)); then
        COMPREPLY=($(compgen -W "set defaults --profile --json --help" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "--profile --effect --brightness --speed --direction --colour
          --multicolour --colour-choice --polling-rate --help" -- "$cur"))
      fi
      ;;
    colours) COMPREPLY=($(compgen -W "paint layout --profile --help" -- "$cur")) ;;
    autostart) COMPREPLY=($(compgen -W "on off status --help" -- "$cur")) ;;
  esac
}
complete -F _quorvanectl quorvanectl
