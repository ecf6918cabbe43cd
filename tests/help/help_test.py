#!/usr/bin/env python3
"""The help document against the program and against itself.

  help_test.py SOURCE_DIR HELP_CHM

- The help is two books, Russian (ru/) first, then English (en/), with the
  same pages; it opens on the Russian one.
- Every text a window shows (a caption, a label, a button, a menu item, an
  entry, a message) is in each book, so an operator who sees it can look it
  up in either language.
- Every length of a text field the help gives is the registry's 50
  characters.
- Every page is compiled in, is in the contents, and every link and
  contents entry names a file that is there.
- The built Help.chm is a compiled help file holding every page, marked as
  Russian.
"""
import html
import pathlib
import re
import struct
import sys

source = pathlib.Path(sys.argv[1])
chm = pathlib.Path(sys.argv[2])
help_dir = source / "help"
books = ["ru", "en"]
failures = []

# Texts that need no explaining: fonts, the boxes' captions, pieces of the
# status lines (the help gives the whole lines).
UNEXPLAINED = {"Arial", "MS Sans Serif", "Attention", "Attention!"}
# Every text field of the four tables holds this many characters.
FIELD_WIDTH = 50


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


def page_text(path):
    return normal(re.sub(r"<[^>]+>", " ", path.read_text(encoding="utf-8")))


pages = {book: sorted(p.name for p in (help_dir / book).glob("*.html")) for book in books}
if pages["ru"] != pages["en"]:
    failures.append(f"the books have different pages: ru {pages['ru']}, en {pages['en']}")
all_pages = [f"{book}/{page}" for book in books for page in pages[book]]

texts = sorted(shown_texts())
for book in books:
    text = " ".join(page_text(help_dir / book / p) for p in pages[book])
    for shown in texts:
        if normal(shown) not in text:
            failures.append(f"the {book} book does not mention {shown!r}")
    for width in re.findall(r"(\d[\d,  ]*) (?:characters|символ)", text):
        if int(re.sub(r"\D", "", width)) != FIELD_WIDTH:
            failures.append(f"the {book} book gives a text field {width.strip()} characters, not {FIELD_WIDTH}")

project = (help_dir / "carbook.hhp").read_text(encoding="utf-8")
compiled = set(project.split("[FILES]", 1)[1].split())
if "Default topic=ru/index.html" not in project:
    failures.append("the help does not open on the Russian book (Default topic)")
if "Language=0x419" not in project:
    failures.append("the help is not marked Russian (Language=0x419)")
contents = (help_dir / "toc.hhc").read_text(encoding="utf-8")
locals_in_order = re.findall(r'name="Local" value="([^"]+)"', contents)
if not locals_in_order or locals_in_order[0] != "ru/index.html" or "en/index.html" not in locals_in_order:
    failures.append("the contents do not begin with the Russian book and hold the English one")
for page in all_pages:
    if page not in compiled:
        failures.append(f"{page} is not among the files carbook.hhp compiles")
    if page not in locals_in_order:
        failures.append(f"{page} is not in the contents (toc.hhc)")
for name in [*all_pages, "toc.hhc", "index.hhk"]:
    path = help_dir / name
    for target in re.findall(r'(?:href|value)="([^"#:]+\.(?:html|css))', path.read_text(encoding="utf-8")):
        base = help_dir if name.endswith((".hhc", ".hhk")) else path.parent
        if not (base / target).resolve().is_file():
            failures.append(f"{name} links to {target}, which is not there")

data = chm.read_bytes()
if not data.startswith(b"ITSF"):
    failures.append(f"{chm} is not a compiled help file")
elif struct.unpack("<I", data[0x14:0x18])[0] != 0x419:
    failures.append(f"{chm} is not marked Russian")
for page in all_pages:
    if f"/{page}".encode() not in data:
        failures.append(f"{chm} does not hold {page}")

for failure in failures:
    print("help:", failure, file=sys.stderr)
if failures:
    sys.exit(1)
print(f"help: {len(pages['ru'])} pages in Russian and in English, every text of the windows explained in both, every link whole")
