# Makes the man page (section 6) from the program's --help, so the two always
# say the same. Run as
#   quorblex --help | awk -v version=V -v summary=TEXT -f usage_to_man.awk
# The usage's layout: the first line "Usage: SYNOPSIS", then the description;
# a heading ends in ":" at the start of a line; an entry is two spaces, a
# term, two or more spaces and its text; deeper lines go on with the entry.
function roff(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.']/) s = "\\&" s
  return s
}
BEGIN {
  print ".TH QUORBLEX 6 \"\" \"quorblex " version "\" \"Games\""
  print ".SH NAME"
  print "quorblex \\- " roff(summary)
}
NR == 1 && /^Usage: / {
  sub(/^Usage: [^ ]+ */, "")
  print ".SH SYNOPSIS"
  print ".B quorblex"
  print roff($0)
  print ".SH DESCRIPTION"
  next
}
/^$/ { gap = 1; next }
/^[^ ].*:$/ {
  heading = substr($0, 1, length($0) - 1)
  note = ""
  if (match(heading, / \(.*\)$/)) {
    note = substr(heading, RSTART + 2, RLENGTH - 3)
    heading = substr(heading, 1, RSTART - 1)
  }
  print ".SH \"" toupper(roff(heading)) "\""
  if (note != "") print roff(toupper(substr(note, 1, 1)) substr(note, 2)) "."
  gap = 0
  next
}
/^  [^ ]/ {
  line = substr($0, 3)
  print ".TP"
  if (match(line, /  +/)) {
    print ".B " roff(substr(line, 1, RSTART - 1))
    print roff(substr(line, RSTART + RLENGTH))
  } else {
    print ".B " roff(line)
  }
  gap = 0
  next
}
/^   / {
  sub(/^ +/, "")
  print roff($0)
  next
}
{
  if (gap) print ".PP"
  gap = 0
  print roff($0)
}
