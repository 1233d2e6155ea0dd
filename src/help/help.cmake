# Owned by the help subsystem: turns manual.txt into the stored blob at build time.
