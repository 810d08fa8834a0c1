#!/usr/bin/python3
"""Exports the charts of LibreOffice Calc documents and the slides of Impress documents as
EMF and WMF pictures, through LibreOffice's own graphic export (what Copy and "Export as
Image" use), since the command line's --convert-to exports no chart of Calc and only the
first slide of Impress. Needs Debian's python3-uno, so it runs under /usr/bin/python3.

Usage: export_office.py OUT_DIR DOCUMENT...
Writes OUT_DIR/<document>-<chart or slide number>.libreoffice.<emf|wmf>.
"""
import os
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

MEDIA_TYPES = {"emf": "image/x-emf", "wmf": "image/x-wmf"}
CHART_CLASS = "12dcae26-281f-416f-a234-c3086127382e"  # the OLE class of LibreOffice's charts


def value(name, content):
    v = PropertyValue()
    v.Name, v.Value = name, content
    return v


def connect(profile):
    pipe = "quillmere-corpus-%d" % os.getpid()
    office = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + profile, "--headless",
                               "--invisible", "--norestore", "--accept=pipe,name=%s;urp;" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    resolver = uno.getComponentContext().ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", uno.getComponentContext())
    for _ in range(120):
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            return office, context
        except Exception:  # not listening yet
            time.sleep(0.5)
    office.kill()
    raise RuntimeError("LibreOffice did not start")


def pictures(document):
    """What a document shows as pictures: each chart of each sheet, or each slide."""
    if document.supportsService("com.sun.star.sheet.SpreadsheetDocument"):
        for sheet in document.Sheets:
            page = sheet.DrawPage
            for i in range(page.Count):
                shape = page.getByIndex(i)
                if shape.supportsService("com.sun.star.drawing.OLE2Shape") and \
                        shape.CLSID.lower() == CHART_CLASS:
                    yield shape
    else:
        for i in range(document.DrawPages.Count):
            yield document.DrawPages.getByIndex(i)


def export(context, path, out):
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                            (value("Hidden", True),))
    name = os.path.splitext(os.path.basename(path))[0]
    made = []
    try:
        for number, source in enumerate(pictures(document), 1):
            for ext, media in MEDIA_TYPES.items():
                target = os.path.join(out, "%s-%d.libreoffice.%s" % (name, number, ext))
                exporter = context.ServiceManager.createInstanceWithContext(
                    "com.sun.star.drawing.GraphicExportFilter", context)
                exporter.setSourceDocument(source)
                exporter.filter((value("URL", uno.systemPathToFileUrl(target)), value("MediaType", media)))
                made.append(target)
    finally:
        document.close(True)
    return made


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as profile:
        office, context = connect(profile)
        try:
            for path in sys.argv[2:]:
                for made in export(context, path, out):
                    print("exported " + os.path.basename(made))
        finally:
            try:
                context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context).terminate()
            except Exception:  # the bridge closes as the office quits
                pass
            office.wait(timeout=60)
    return 0


if __name__ == "__main__":
    sys.exit(main())
