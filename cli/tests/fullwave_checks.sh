# The full-wave check as a builder runs it, on a coarse mesh unless
# PELORIN_FULLWAVE_MESH names another: --tune on 8
# slots of WR-90 at 10368 MHz with 1.27 mm walls finds a length between
# 0.465 and 0.485 free-space wavelengths that gives a VSWR below 1.2, and
# the simulated beam agrees with the analysis model's to 0.5 degrees.
# $1 is pelorin-cli. Skipped (77) where openEMS is not installed.
set -uo pipefail
cli=$1
python=/usr/bin/python3
"$python" -c 'import openEMS, CSXCAD' 2>/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache
design=(--slots 8 --waveguide WR-90 --freq 10368 --mesh "${PELORIN_FULLWAVE_MESH:-coarse}" --jobs 4)

# Minutes without a line otherwise: what is under way, and since when.
say() { echo "$(date +%T) $*"; }
say "tuning 8 slots of WR-90 on a ${PELORIN_FULLWAVE_MESH:-coarse} mesh: two port checks and" \
    "at most 3 openEMS runs"
"$cli" "${design[@]}" --tune --json >"$work/tune.json" || {
    echo "FAIL: --tune exited $?"
    exit 1
}
# The tune's runs take S11 alone: the check of the tuned length runs the
# full model, far field and all.
say "verifying the tuned length"
"$cli" "${design[@]}" --slot-length tuned --verify --analyse --json >"$work/verify.json" || {
    echo "FAIL: --verify exited $?"
    exit 1
}
"$python" - "$work/tune.json" "$work/verify.json" <<'PY'
import json, sys
tune = json.load(open(sys.argv[1]))["fullwave"]["tune"]
both = json.load(open(sys.argv[2]))
fraction, vswr = tune["fraction_of_wavelength"], tune["design"]["vswr"]
simulated = both["fullwave"]["verify"]["pattern"]["beamwidth_deg"]
modelled = both["analysis"]["pattern"]["beamwidth_deg"]
print(f"tuned {tune['length_mm']:.3f} mm = {fraction:.4f} wavelengths in {tune['simulations']} runs, "
      f"VSWR {vswr:.3f}; beamwidth {simulated:.2f} deg simulated, {modelled:.2f} deg modelled")
problems = []
if not 0.465 <= fraction <= 0.485:
    problems.append(f"tuned length {fraction:.4f} wavelengths is outside 0.465 to 0.485")
if not vswr < 1.2:
    problems.append(f"tuned VSWR {vswr:.3f} is not below 1.2")
if tune["simulations"] > 3:
    problems.append(f"the tune took {tune['simulations']} runs")
if abs(simulated - modelled) > 0.5:
    problems.append(f"beamwidths differ by {abs(simulated - modelled):.2f} deg")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
