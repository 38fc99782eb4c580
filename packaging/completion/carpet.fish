# fish completion for carpet, the window
complete -c carpet -s h -l help -d 'show the help and exit'
complete -c carpet -l help-all -d "show the help with the Qt toolkit's options and exit"
complete -c carpet -s v -l version -d 'show the version and exit'
complete -c carpet -o platform -x -a 'xcb wayland offscreen' -d 'the Qt platform to start on'
complete -c carpet -o display -x -d 'the X display'
