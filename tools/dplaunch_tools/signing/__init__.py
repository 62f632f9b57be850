"""Signing a launcher: the signer's certificate checked, the program name
written again in Unicode, and the one reader of the signature (signature)
with its check."""
