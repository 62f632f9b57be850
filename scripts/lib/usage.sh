# shellcheck shell=bash
# Sourced by the commands in scripts/.

# answer_help USAGE SCRIPT [ARGUMENT...]: where the first argument asks for
# help (--help or -h), prints "usage: USAGE" and SCRIPT's opening comment,
# the lines after its #! line up to the first that is no comment, and exits
# with 0.
answer_help() {
  local usage=$1 script=$2
  case "${3:-}" in
    --help | -h)
      echo "usage: $usage"
      sed -n '2,/^[^#]/{/^#/!d;/^# shellcheck/d;s/^# \{0,1\}//;p;}' "$script"
      exit 0
      ;;
  esac
}
