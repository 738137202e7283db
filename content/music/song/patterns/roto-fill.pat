# Pattern "roto-fill": a fill into the final scene; the drums and the strings rest on its
# last row, so that the final downbeat (crash, kick and orchestra hit) stands out.
# One row per line: the row number, then six cells NOTE INS EFFECT (note C-1 to B-3
# or ---, sample 01 to 31 or .., effect three hex digits or ...). Channels: drums,
# hats and crash, bass, piano, strings or echo, lead.
#   | drums      | hats       | bass       | piano      | pad/echo   | lead
00 | C-3 01 C40 | F-3 05 C40 | B-1 07 C36 | --- .. F60 | B-2 10 C2B | B-3 08 C3E
01 | --- .. ... | --- .. ... | --- .. ... | --- .. ... | --- .. 037 | --- .. ...
02 | --- .. ... | --- .. ... | --- .. ... | --- .. ... | --- .. 037 | --- .. 4B1
03 | --- .. ... | --- .. ... | B-2 07 C2E | --- .. ... | --- .. 037 | --- .. 4B1
04 | F-3 02 C40 | F-3 03 C40 | --- .. ... | --- .. ... | --- .. 037 | F#3 08 C3E
05 | --- .. ... | F-3 03 C40 | --- .. ... | --- .. ... | --- .. 037 | --- .. ...
06 | --- .. ... | F-3 04 C40 | B-1 07 C2E | --- .. ... | --- .. 037 | --- .. 4B1
07 | C-3 01 C40 | F-3 03 C40 | --- .. ... | --- .. ... | --- .. 037 | --- .. 4B1
08 | --- .. ... | --- .. ... | F#2 07 C36 | --- .. D00 | --- .. C00 | D-3 08 C26
