# fish completion for carpet-render
complete -c carpet-render -f
complete -c carpet-render -l seed -x -d 'tick counts, one pass each'
complete -c carpet-render -l pattern -x -d 'draw this carpet: nine 0/1 flags or a link'
complete -c carpet-render -l from -r -F -d 'draw the carpet a picture records'
complete -c carpet-render -l size -x -d 'a picture of its own, S x S pixels'
complete -c carpet-render -l depth -x -a auto -d 'how many levels deep'
complete -c carpet-render -l colours -x -d "the squares' outline and fill colours, #rrggbb,#rrggbb"
complete -c carpet-render -l dpi -x -d "a PDF page's pixels an inch"
complete -c carpet-render -s o -l output -r -F -d 'where to write'
complete -c carpet-render -l format -x -a 'png svg pdf rects pattern' -d 'what to write'
complete -c carpet-render -s j -l jobs -x -d 'how many cores draw and compress'
complete -c carpet-render -s q -l quiet -d 'no progress line'
complete -c carpet-render -s h -l help -d 'show the help and exit'
complete -c carpet-render -l version -d 'show the version and exit'
