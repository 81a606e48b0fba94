# Doxygen's input filter for every page of the reference: hyphens in inline code text (<tt>,
# <code>) stay hyphens. Doxygen writes "--" as an en dash and "---" as an em dash wherever it
# reads text, inside these tags too, so a pasted option (--timeout) would be wrong; "\--" and
# "\---" are its own escapes for the hyphens themselves. Code spans in backticks, @c and code
# blocks are left as they are: Doxygen keeps their hyphens already.
:again
s/\(<\(tt\|code\)>\([^<]*[^<\\-]\)\{0,1\}\)\(---*\)/\1\\\4/
t again
