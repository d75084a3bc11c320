# The title once the logo has gone and the title has faded in.
wait 5.6
key C
frames 2
quit
