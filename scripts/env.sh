# Shared settings of Morva's scripts (sourced, not run).
# Everything built or made outside the clone lives under MORVA_CACHE, so a clean
# clone reuses the dependency prefix and the Wine prefix of an earlier run.
: "${MORVA_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/morva}"
: "${MORVA_DEPS:=$MORVA_CACHE/deps-i686}"
: "${MORVA_PEERS:=$MORVA_CACHE/peers-i686}"
: "${MORVA_WINEPREFIX:=$MORVA_CACHE/wine}"
export MORVA_CACHE MORVA_DEPS MORVA_PEERS MORVA_WINEPREFIX
