"""The build's settings: the check of a version field's text and of a tool
name, and the words a launcher says of how it was built (comments)."""
