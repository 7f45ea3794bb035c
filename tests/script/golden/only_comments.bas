' A script of comments only is an empty program.
rem nothing else
