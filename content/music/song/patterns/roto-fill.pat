# Pattern "roto-fill": the rotozoom ends: a nine-row break into the final scene.
# One row per line: the row number, then six cells NOTE INS EFFECT (note C-1 to B-3
# or ---, sample 01 to 31 or .., effect three hex digits or ...). Channels: drums,
# hats and effects, bass, arpeggio, pad or echo, lead.
#   | drums      | hats       | bass       | arpeggio   | pad/echo   | lead
00 | C-3 06 ... | --- .. ... | F#1 07 ... | F#1 09 047 | C-2 13 ... | C#3 08 ...
01 | G-3 02 ... | --- .. ... | --- .. ... | F#1 09 047 | --- .. ... | --- .. ...
02 | A-2 06 ... | --- .. ... | --- .. ... | F#1 09 047 | --- .. ... | --- .. 4A2
03 | G-3 02 ... | --- .. ... | --- .. ... | F#1 09 047 | --- .. ... | --- .. 4A2
04 | F-2 06 ... | --- .. ... | F#2 07 ... | F#1 09 047 | --- .. ... | --- .. 4A2
05 | G-3 02 ... | --- .. ... | --- .. ... | F#1 09 047 | --- .. ... | --- .. 4A2
06 | D-2 06 ... | --- .. ... | --- .. ... | F#1 09 047 | --- .. ... | --- .. 4A2
07 | G-3 02 ... | --- .. ... | --- .. ... | F#1 09 047 | --- .. ... | --- .. 4A2
08 | A-1 06 ... | --- .. D00 | --- .. ... | F#1 09 047 | --- .. ... | --- .. 4A2
