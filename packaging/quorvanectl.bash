# bash completion for quorvanectl
_quorvanectl() {
  local cur prev words cword
  _init_completion || return
  local commands="info profile keys export import assign macro lighting colours doctor autostart help"
  local i command=""
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
      --device) ((i++)) ;;
      -*) ;;
      *) command="${words[i]}"; break ;;
    esac
  done
  if [[ -z "$command" ]]; then
    COMPREPLY=($(compgen -W "$commands --device --help" -- "$cur"))
    return
  fi
  case "$prev" in
    --profile) COMPREPLY=($(compgen -W "0 1 2" -- "$cur")); return ;;
    --file) _filedir; return ;;
  esac
  case "$command" in
    info | doctor) COMPREPLY=($(compgen -W "--json --help" -- "$cur")) ;;
    profile) COMPREPLY=($(compgen -W "0 1 2 --help" -- "$cur")) ;;
    keys) COMPREPLY=($(compgen -W "--profile --json --help" -- "$cur")) ;;
    export | import) _filedir fwc ;;
    assign) COMPREPLY=($(compgen -W "--list --profile --help" -- "$cur")) ;;
    macro) COMPREPLY=($(compgen -W "list show create rename delete export --help" -- "$cur")) ;;
    lighting) COMPREPLY=($(compgen -W "set defaults --profile --help" -- "$cur")) ;;
    colours) COMPREPLY=($(compgen -W "paint layout --profile --help" -- "$cur")) ;;
    autostart) COMPREPLY=($(compgen -W "on off status --help" -- "$cur")) ;;
  esac
}
complete -F _quorvanectl quorvanectl
