"""A small source tree written into a temporary folder for a tree check to read."""
import pathlib
import tempfile


def check_tree(check, files):
    """What `check` finds in a tree holding exactly `files` (relative path -> text)."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for relative, text in files.items():
            (root / relative).parent.mkdir(parents=True, exist_ok=True)
            (root / relative).write_text(text, encoding="utf-8")
        return check(root)
