#!/usr/bin/env python3
"""The help document against the program and against itself.

  help_test.py SOURCE_DIR HELP_CHM

- Every text a window shows (a caption, a label, a button, a menu item, an
  entry, a message) is in the help, so an operator who sees it can look it up.
- Every page of help/ is compiled in, is in the contents, and every link and
  contents entry names a page that is there.
- The built Help.chm is a compiled help file holding every page.
"""
import html
import pathlib
import re
import sys

source = pathlib.Path(sys.argv[1])
chm = pathlib.Path(sys.argv[2])
help_dir = source / "help"
failures = []

# Texts that need no explaining: fonts, the boxes' captions, pieces of the
# status lines (the help gives the whole lines).
UNEXPLAINED = {"Arial", "MS Sans Serif", "Attention", "Attention!"}


def normal(text):
    """Entities decoded, spaces of any kind as one space, no menu mnemonic."""
    text = html.unescape(text).replace("&", "")
    return re.sub(r"\s+", " ", text).strip().rstrip(".")


def shown_texts():
    texts = set()
    files = [source / "src/resources/templates.cpp", *sorted((source / "src/windows").glob("*.cpp"))]
    for path in files:
        for line in path.read_text(encoding="utf-8").splitlines():
            if line.lstrip().startswith(("#include", "//")):
                continue
            for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', line):
                letters = re.sub(r"\\.", " ", literal)  # escapes such as \n are no letters
                if re.search(r"[A-Za-zА-Яа-яЁё]", letters) and literal not in UNEXPLAINED:
                    texts.add(literal)
    return texts


pages = sorted(p.name for p in help_dir.glob("*.html"))
help_text = " ".join(normal(re.sub(r"<[^>]+>", " ", (help_dir / p).read_text(encoding="utf-8"))) for p in pages)
for text in sorted(shown_texts()):
    if normal(text) not in help_text:
        failures.append(f"the help does not mention {text!r}")

project = (help_dir / "carbook.hhp").read_text(encoding="utf-8")
compiled = set(project.split("[FILES]", 1)[1].split())
contents = (help_dir / "toc.hhc").read_text(encoding="utf-8")
for page in pages:
    if page not in compiled:
        failures.append(f"{page} is not among the files carbook.hhp compiles")
    if f'value="{page}"' not in contents:
        failures.append(f"{page} is not in the contents (toc.hhc)")
for name in [*pages, "toc.hhc", "index.hhk"]:
    text = (help_dir / name).read_text(encoding="utf-8")
    for target in re.findall(r'(?:href|value)="([^"#:]+\.(?:html|css))', text):
        if not (help_dir / target).is_file():
            failures.append(f"{name} links to {target}, which is not there")

data = chm.read_bytes()
if not data.startswith(b"ITSF"):
    failures.append(f"{chm} is not a compiled help file")
for page in pages:
    if f"/{page}".encode() not in data:
        failures.append(f"{chm} does not hold {page}")

for failure in failures:
    print("help:", failure, file=sys.stderr)
if failures:
    sys.exit(1)
print(f"help: {len(pages)} pages, every text of the windows explained, every link whole")
