/*
 * Holds the single AppState, made on first use. Also provides a reset to a fresh instance and a
 * helper that empties the reference lists.
 */
#include "AppState.h"

AppState& App() {
    static AppState state;
    return state;
}

void ResetAppState() {
    App() = AppState{};
}

void ClearReferenceLists(AppState& state) {
    state.ShopList.clear();
    state.ShopClientList.clear();
    state.ProductList.clear();
    state.ProductBarcodeList.clear();
    state.AgentList.clear();
}
