# shellcheck shell=bash
# Sourced by each command under script/, before it does anything else, for its --help and its answer to a
# wrong argument. The usage is the command's own top comment (its lines after "#!", up to the first that is
# not a comment), so the help and the file's header never differ; its first line is "usage: ...".
#   usage                     prints the usage on standard output
#   usage_error MESSAGE       prints "COMMAND: MESSAGE" and the usage on standard error; exits with status 2
#   no_arguments "$@"         for a command that takes none: -h or --help prints the usage and exits 0,
#                             anything else is a usage error
#   help_among "$@"           for a command whose arguments go on to another tool: -h or --help among them
#                             prints the usage and exits 0
#   check_ctest_arguments "$@"
#                             for a command whose arguments go to ctest: each option must be one that this
#                             ctest knows (its own --help lists them; ctest itself ignores unknown ones)

usage_command=$(readlink -f "$0")
usage_name="script/$(basename "$0")"

usage() { sed -n '2,${/^#/!q;s/^# \{0,1\}//p}' "$usage_command"; }

usage_error() {
  { echo "$usage_name: $1"; usage; } >&2
  exit 2
}

no_arguments() {
  (($# == 0)) && return 0
  [[ $# -eq 1 && ("$1" == -h || "$1" == --help) ]] && { usage; exit 0; }
  usage_error "takes no arguments: '$*'"
}

help_among() {
  local argument
  for argument in "$@"; do
    [[ "$argument" == -h || "$argument" == --help ]] && { usage; exit 0; }
  done
  return 0
}

check_ctest_arguments() {
  local known argument
  # Each option as ctest's help spells it ("  -R <regex>, --tests-regex <regex>", "  -N,--show-only[=format]").
  known=" $(ctest --help | sed -n 's/^  \(-[^ ].*\)$/\1/p' | sed 's/  .*//' |
    grep -oE '(^|[ ,])-{1,2}[A-Za-z][-A-Za-z]*' | tr -d ' ,' | tr '\n' ' ') "
  for argument in "$@"; do
    [[ "$argument" == -* ]] || continue  # a value: a regular expression, a number of jobs, a label
    [[ "$known" == *" ${argument%%=*} "* || "$known" == *" ${argument:0:2} "* ]] ||
      usage_error "ctest has no option '$argument' (ctest --help lists them)"
  done
}
