# Bash completion for vornikat: its switches and long options, the orders of
# -d:, the mapped drive letters after -p: and in file names, and the DOS names
# of the current folder (the host names the program can see, upper-cased).
# Installed as bash-completion/completions/vornikat; or source it.

_vornikat_dos_names() {
  local name
  local valid='^[A-Za-z0-9_^$~!#%&@{}()`'"'"'-]{1,8}(\.[A-Za-z0-9_^$~!#%&@{}()`'"'"'-]{1,3})?$'
  for name in * ; do
    [ -e "$name" ] || continue
    [[ $name =~ $valid ]] || continue
    [ -d "$name" ] && name+=/
    name=${name^^}
    printf '%s\n' "$name"
  done
}

_vornikat_drives() {
  local variable letter
  printf 'C:\n'
  for variable in "${!VORNIKAT_DRIVE_@}"; do
    letter=${variable#VORNIKAT_DRIVE_}
    [[ $letter == [A-BD-Z] ]] && printf '%s:\n' "$letter"
  done
}

_vornikat_complete() {
  # The word as typed: bash splits "-d:ymd" at the colon, the program does not.
  local line=${COMP_LINE:0:COMP_POINT} candidates
  local word=${line##*[[:blank:]]}
  case $word in
    --journal=* | --undo=*) candidates=$(compgen -f -- "${word#*=}" | sed "s|^|${word%%=*}=|") ;;
    --date=*) candidates=$(printf -- '--date=%s\n' today yesterday modified) ;;
    --*)
      candidates='--preview --journal= --undo= --status=strict --errors=stderr --once --free
        --mkdir --verify=content --progress --date= --utc --help --version'
      ;;
    -d:* | /d:*)
      candidates=$(printf -- "${word:0:3}%s\n" y m d ym my yd dy md dm ymd ydm myd mdy dym dmy) ;;
    -p:* | /p:*) candidates=$(_vornikat_drives | sed "s|^|${word:0:3}|") ;;
    -* | /*) candidates='-d: -s -p: -j -c -v -a: -h -f: -?' ;;
    *)
      word=${word^^}  # DOS names are upper case; a lower-case start finds them too
      candidates=$(_vornikat_dos_names; _vornikat_drives)
      ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$candidates" -- "$word")
  # A value follows these without a blank.
  case ${COMPREPLY[0]-} in
    *: | *= | */) [ ${#COMPREPLY[@]} -eq 1 ] && compopt -o nospace ;;
  esac
  # Bash puts the reply in place of the part after the last colon or =.
  local kept=${word%"${word##*[:=]}"}
  [ -n "$kept" ] && COMPREPLY=("${COMPREPLY[@]#"$kept"}")
  return 0
}
complete -F _vornikat_complete vornikat
