#!/bin/sh
# The Windows program under Wine, looking for ties to a previous owner.
# usage: ownership_wine.sh RUNNER EXE OUTDIR clean|planted
#   clean    runs in the build's shared prefix through RUNNER, which nobody
#            plants keys in: the report must not call the machine tied.
#   planted  runs in a prefix of its own beside the shared one, with an
#            Autopilot registration and a device-management enrollment
#            written into its registry: the report must name the tenant and
#            the enrollment, and the purchase check must say "no".
# The report stays in OUTDIR (r.json, r.html) for the browser test.
set -eu

runner=$1 exe=$2 out=$3 case=$4
mkdir -p "$out"
cd "$out"
rm -f r.json r.html

fail() {
    echo "FAIL ($case): $*" >&2
    [ -f .err ] && { echo "--- stderr:" >&2; cat .err >&2; }
    exit 1
}

TENANT=contoso-e2e.onmicrosoft.com
TENANT_ID=5f1c2d3e-0000-4000-8000-00000000e2e0
UPN=ana.souza@contoso-e2e.com
ENROLLMENT=2E7C6B74-2D0A-4A4D-8C7E-7C1F7E2B9A10

run_program() {
    code=0
    "$@" "$exe" -sem-pastas -no-open -o r.html -json r.json >.out 2>.err </dev/null || code=$?
    [ "$code" -eq 0 ] || fail "exit code $code"
    [ -s r.json ] && [ -s r.html ] || fail "no report written"
}

planted_prefix() {
    WINEPREFIX="$(cd "$(dirname "$runner")" && pwd)/prefix-ownership"
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    unset DISPLAY WAYLAND_DISPLAY
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.quorvex-ready" ]; then
            { wineboot -i && winecfg -v win10; } >"$WINEPREFIX.log" 2>&1 </dev/null ||
                { echo "wine: could not create $WINEPREFIX (see $WINEPREFIX.log)" >&2; exit 1; }
            : >"$WINEPREFIX/.quorvex-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
    # One server for the registry writes and the run, ended with them.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    wineserver -p >>"$WINEPREFIX.log" 2>&1 </dev/null
    trap 'wineserver -k >/dev/null 2>&1 || true; wineserver -w' EXIT
    reg() { wine reg add "$@" /reg:64 /f >>"$WINEPREFIX.log" 2>&1 </dev/null || fail "reg add $*"; }
    autopilot='HKLM\SOFTWARE\Microsoft\Provisioning\Diagnostics\AutoPilot'
    reg "$autopilot" /v CloudAssignedTenantDomain /t REG_SZ /d "$TENANT"
    reg "$autopilot" /v CloudAssignedTenantId /t REG_SZ /d "$TENANT_ID"
    reg "$autopilot" /v IsAutoPilotDisabled /t REG_DWORD /d 0
    enrollments='HKLM\SOFTWARE\Microsoft\Enrollments'
    reg "$enrollments\\$ENROLLMENT" /v ProviderID /t REG_SZ /d "MS DM Server"
    reg "$enrollments\\$ENROLLMENT" /v UPN /t REG_SZ /d "$UPN"
    reg "$enrollments\\$ENROLLMENT" /v EnrollmentState /t REG_DWORD /d 1
    reg "$enrollments\\$ENROLLMENT" /v EnrollmentType /t REG_DWORD /d 6
    # What every Windows keeps there, enrolled or not.
    reg "$enrollments\\FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF" /v EnrollmentState /t REG_DWORD /d 1
}

case $case in
clean) run_program "$runner" ;;
planted)
    planted_prefix
    run_program wine
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac

python3 - r.json "$case" "$TENANT" "$UPN" <<'PY' || fail "report"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
case, tenant, upn = sys.argv[2:5]
o = r["ownership"]
checks = [c for c in r["purchase"]["checks"] if c["item"] == "Vínculos do dono anterior"]
assert len(checks) == 1, r["purchase"]["checks"]
check = checks[0]
items = [c["item"] for c in r["purchase"]["checks"]]
assert items.index("Vínculos do dono anterior") == items.index("Temperatura em carga") - 1, items
assert any(d["collector"] == "vinculos" and d["error"] == "" for d in r["diagnostics"]), r["diagnostics"]
# Wine lacks the Entra function; the report says so rather than guessing.
assert o["entra"]["deviceJoin"] == "unknown", o["entra"]
assert o["entra"]["source"].startswith("NetGetAadJoinInformation: "), o["entra"]
if case == "clean":
    assert o["status"] == "", o["status"]
    assert o["autopilot"]["state"] == "absent", o["autopilot"]
    assert o["mdm"]["state"] == "absent", o["mdm"]
    assert check["level"] in ("ok", "unknown"), check
else:
    assert o["autopilot"] == {"state": "present", "tenantDomain": tenant, "tenantId": "5f1c2d3e-0000-4000-8000-00000000e2e0",
                              "disabled": 0, "source": o["autopilot"]["source"]}, o["autopilot"]
    live = [e for e in o["mdm"]["enrollments"] if e["live"]]
    assert o["mdm"]["state"] == "present" and len(o["mdm"]["enrollments"]) == 1, o["mdm"]
    assert live[0]["provider"] == "MS DM Server" and live[0]["upn"] == upn, live
    assert check["level"] == "no", check
    assert tenant in check["found"] and "MS DM Server" in check["found"], check
    assert "@" not in check["found"] + check["advice"], check
    assert r["purchase"]["level"] == "no", r["purchase"]
print("ok:", case, check["level"], "-", check["found"])
PY
