# Start-up and shut-down only.
