"""The release: its ZIP and sums, and the source's time that they carry."""
