"""The Wine suite's runner: the command's options (runner), the run of the
cases on each prefix (suite), and what the cases share."""
