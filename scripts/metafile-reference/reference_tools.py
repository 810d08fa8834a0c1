"""What the corpus scripts share: Debian packages installed by name, the mingw programs built
into a cache, and the environment that runs them under Wine (a prefix of our own, no Mono
or Gecko prompts, no display, the office faces played by their free metric twins)."""
import os
import subprocess

CACHE = os.path.join(os.path.expanduser("~"), ".cache", "quillmere-metafile-reference")
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
PREFIX = os.path.join(os.path.expanduser("~"), ".cache", "quillmere-wine-fonts")
# Faces that office documents name, and the free faces with the same metrics that take their
# place, so that the recordings' character widths and the references' glyphs are those of a
# system that has the office fonts (Debian's fonts-crosextra-carlito and -caladea, and
# fonts-liberation).
FACE_TWINS = {"Calibri": "Carlito", "Cambria": "Caladea", "Arial": "Liberation Sans",
              "Times New Roman": "Liberation Serif", "Courier New": "Liberation Mono"}
FONT_PACKAGES = ["fonts-crosextra-carlito", "fonts-crosextra-caladea", "fonts-liberation"]


def ensure_packages(packages):
    missing = [p for p in packages
               if "install ok installed" not in subprocess.run(
                   ["dpkg-query", "-W", "-f=${Status}", p], capture_output=True, text=True).stdout]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    install = sudo + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "-y",
                      "--no-install-recommends"] + missing
    if subprocess.run(install).returncode != 0:
        subprocess.run(sudo + ["apt-get", "update"], check=True)
        subprocess.run(install, check=True)


def built_program(source, libraries):
    """The mingw build of one C source in the cache, rebuilt when the source is newer."""
    os.makedirs(CACHE, exist_ok=True)
    program = os.path.join(CACHE, os.path.splitext(os.path.basename(source))[0] + ".exe")
    if not os.path.exists(program) or os.path.getmtime(program) < os.path.getmtime(source):
        subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", "-o", program, source] + libraries, check=True)
    return program


def wine_environment():
    env = dict(os.environ)
    env["WINEPREFIX"] = PREFIX
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="  # no Mono or Gecko prompts in a new prefix
    env.pop("DISPLAY", None)
    marker = os.path.join(PREFIX, "quillmere-face-twins")
    if not os.path.exists(marker):
        for face, twin in FACE_TWINS.items():
            subprocess.run([WINE, "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", face, "/d", twin,
                            "/f"], env=env, check=True, capture_output=True)
        subprocess.run([WINESERVER, "-w"], env=env, check=True)  # the registry is written when it ends
        with open(marker, "w"):
            pass
    return env
