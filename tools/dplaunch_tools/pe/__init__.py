"""The readers of a PE file, each built on the one reader of its headers
(file)."""
