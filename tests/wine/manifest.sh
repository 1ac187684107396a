# shellcheck shell=bash
# The manifest inside the built Lumivo.exe (sourced by the Windows test script, inside its
# Wine session), read back the way the system's loader finds it: it must declare Windows 10
# and 11 as supported, ask for long paths, and keep the common controls 6, the user's own
# rights and DPI awareness.
# The sourcing script sets `build`.
# shellcheck disable=SC2154

manifest_check() {
  local manifest found
  manifest=$(wine_run "$build/tests/wine/manifest_reader.exe" "$build/app/Lumivo.exe" 2>/dev/null) ||
    fail "no manifest in $build/app/Lumivo.exe"
  found=$(python3 -c '
import sys, xml.etree.ElementTree as tree
root = tree.fromstring(sys.stdin.read())
v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
compat = "{urn:schemas-microsoft-com:compatibility.v1}"
ws2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
ws2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
def text(path):
    item = root.find(path)
    return None if item is None else (item.text or "").strip()
os_ids = [e.get("Id") for e in root.iterfind(compat + "compatibility/" + compat + "application/" + compat + "supportedOS")]
settings = v3 + "application/" + v3 + "windowsSettings/"
controls = root.find(v1 + "dependency/" + v1 + "dependentAssembly/" + v1 + "assemblyIdentity")
level = root.find(v3 + "trustInfo/" + v3 + "security/" + v3 + "requestedPrivileges/" + v3 + "requestedExecutionLevel")
print("supportedOS=" + ",".join(os_ids))
print("longPathAware=" + str(text(settings + ws2016 + "longPathAware")))
print("dpiAware=" + str(text(settings + ws2005 + "dpiAware")))
print("controls=" + ("" if controls is None else controls.get("name") + " " + controls.get("version")))
print("level=" + ("" if level is None else level.get("level")))
' <<<"$manifest" 2>&1) || fail "the manifest is not well-formed XML: $found"
  [[ $found == $'supportedOS={8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\nlongPathAware=true\ndpiAware=true\ncontrols=Microsoft.Windows.Common-Controls 6.0.0.0\nlevel=asInvoker' ]] ||
    fail "Lumivo.exe's manifest holds: $(tr '\n' ' ' <<<"$found")"
  echo "PASS: Lumivo.exe's manifest, read from its resources: supported OS Windows 10/11, long paths, DPI-aware, common controls 6, asInvoker"
}
