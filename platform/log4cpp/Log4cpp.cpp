// Placeholder unit of the logging stand-in.
