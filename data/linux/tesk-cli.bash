# bash completion for tesk-cli
_tesk_cli() {
  local cur prev words cword
  _init_completion || return
  local commands="info export convert alpha vmt contentlist thumbnail help"
  if [ "$cword" -eq 1 ]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  case "${words[1]}" in
    info) _filedir vtf ;;
    export)
      [[ $cur == -* ]] && { COMPREPLY=($(compgen -W "--mips --help" -- "$cur")); return; }
      _filedir '@(vtf|bmp|tga|png)' ;;
    convert)
      case "$prev" in
        -o) _filedir -d; return ;;
        --scale) COMPREPLY=($(compgen -W "nearest 256x256 512x512 1024x1024" -- "$cur")); return ;;
        -j) return ;;
      esac
      [[ $cur == -* ]] && { COMPREPLY=($(compgen -W "-o --scale --normal -j -q --help" -- "$cur")); return; }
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
    thumbnail)
      [ "$prev" = --size ] && return
      [[ $cur == -* ]] && { COMPREPLY=($(compgen -W "--size --help" -- "$cur")); return; }
      _filedir '@(vtf|png)' ;;
  esac
} &&
  complete -F _tesk_cli tesk-cli
