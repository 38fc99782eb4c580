# What an interactive zsh offers for a command line at a press of Tab, with compinit
# loading the completions from FOLDER: zsh_offers.zsh FOLDER SCRATCH LINE
zmodload zsh/zpty
zpty shell 'zsh -f -i'
zpty -w shell "PS1='> '; fpath=($1 \$fpath); autoload -U compinit; compinit -u -d $2/zcompdump;\
 zstyle ':completion:*' list-prompt ''; zstyle ':completion:*' menu no; LISTMAX=10000; cd $2"
zpty -w -n shell "$3"$'\t'
output=''
# The shell answers within a second; what came until then is what it offered.
for i in {1..20}; do
  sleep 0.1
  while zpty -r -t shell chunk; do output+=$chunk; done
done
zpty -d shell
# What came after the set-up line: the typed line as completed, and the list offered.
print -r -- "${output##*cd $2}"
