# bash completion for tesk-cli
_tesk_cli() {
  local cur prev words cword
  _init_completion || return
  local commands="info export convert alpha vmt contentlist packlist thumbnail help"
  if [ "$cword" -eq 1 ]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  case "${words[1]}" in
    info) _filedir vtf ;;
    export)
      case "$prev" in
        -o) _filedir -d; return ;;
        --format) COMPREPLY=($(compgen -W "png tga bmp" -- "$cur")); return ;;
        --level | --frame | --face | --slice | -j) return ;;
      esac
      [[ $cur == -* ]] && {
        COMPREPLY=($(compgen -W "--mips --level --frame --face --slice -o --format -j -q --help" -- "$cur"))
        return
      }
      _filedir '@(vtf|bmp|tga|png)' ;;
    convert)
      case "$prev" in
        -o) _filedir -d; return ;;
        --scale) COMPREPLY=($(compgen -W "nearest 256x256 512x512 1024x1024" -- "$cur")); return ;;
        --quality) COMPREPLY=($(compgen -W "fast high" -- "$cur")); return ;;
        --format) COMPREPLY=($(compgen -W "auto dxt1 dxt5 bgr888 bgra8888 i8 ia88" -- "$cur")); return ;;
        --normal-format) COMPREPLY=($(compgen -W "dxt1 dxt5 bgr888" -- "$cur")); return ;;
        --normal-source) COMPREPLY=($(compgen -W "height normal" -- "$cur")); return ;;
        --mip-filter) COMPREPLY=($(compgen -W "box kaiser lanczos" -- "$cur")); return ;;
        -j) return ;;
      esac
      [[ $cur == -* ]] && {
        COMPREPLY=($(compgen -W "-o --scale --normal -j -q --quality --format --normal-format --normal-source --flip-green --mip-filter --linear-mips --help" -- "$cur"))
        return
      }
      _filedir '@(bmp|tga|BMP|TGA)' ;;
    alpha) _filedir '@(vtf|bmp|tga|BMP|TGA)' ;;
    vmt)
      if [ "$cword" -eq 2 ]; then
        COMPREPLY=($(compgen -W "check set remove" -- "$cur"))
      elif [[ $cur == -* && ${words[2]} == check ]]; then
        COMPREPLY=($(compgen -W "--strict --help" -- "$cur"))
      else
        _filedir vmt
      fi ;;
    contentlist)
      [ "$prev" = -o ] && { _filedir txt; return; }
      _filedir -d ;;
    packlist)
      case "$prev" in
        --game) _filedir -d; return ;;
        --stock) _filedir vpk; return ;;
        -o) _filedir txt; return ;;
        --report) _filedir json; return ;;
        --include | --exclude) return ;;
      esac
      [[ $cur == -* ]] && { COMPREPLY=($(compgen -W "--game --stock --include --exclude -o --report --help" -- "$cur")); return; }
      _filedir '@(bsp|vmf)' ;;
    thumbnail)
      [ "$prev" = --size ] && return
      [[ $cur == -* ]] && { COMPREPLY=($(compgen -W "--size --help" -- "$cur")); return; }
      _filedir '@(vtf|png)' ;;
  esac
} &&
  complete -F _tesk_cli tesk-cli
