# Bash completion for vorn-plateformer: its options (as its --help names them),
# level and campaign files (.json) and tapes (.tape) where an option takes one, PNG files for
# the pictures it writes, folders for --data.

_vorn_plateformer() {
  local cur prev words cword
  _init_completion || return

  case $prev in
    --level | --campaign)
      _filedir json
      return
      ;;
    --input | --record | --replay | --ghost)
      _filedir tape
      return
      ;;
    --screenshot | --map)
      _filedir png
      return
      ;;
    --state | --events)
      _filedir
      return
      ;;
    --data)
      _filedir -d
      return
      ;;
    --scale)
      mapfile -t COMPREPLY < <(compgen -W '1 2 3 4 5 6 7 8' -- "$cur")
      return
      ;;
    --ticks | --seed)
      return
      ;;
    --check-level)
      # Its file is optional: a level, unless an option is being typed.
      if [[ $cur != -* ]]; then
        _filedir json
        return
      fi
      ;;
  esac

  if [[ $cur == -* ]]; then
    # The program itself says which options it has (a leading ~ is the home
    # folder; nothing else of what was typed is evaluated).
    local cmd=${1/#\~/$HOME} options
    options=$(LC_ALL=C "$cmd" --help 2> /dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  fi
} &&
  complete -F _vorn_plateformer vorn-plateformer

# ex: filetype=sh
