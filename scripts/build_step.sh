# Sourced by the build scripts: step TITLE COMMAND... runs one step with its
# output appended to $log (set by the caller); on failure it shows the log's
# end and stops the script.
step() {
  local title=$1
  shift
  echo "$title" >&2
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "Failed: $title (the whole output is in $log)" >&2
    exit 1
  fi
}
