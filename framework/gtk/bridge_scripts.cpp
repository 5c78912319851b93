/*
 * Holds the JavaScript source of the two injected user scripts as raw string literals with static
 * storage, so the returned views never dangle.
 */
#include "framework/gtk/bridge_scripts.h"

namespace fw::gtk {

std::string_view hide_navigation_script() {
  return R"JS(delete Window.prototype.navigation; delete window.navigation;
)JS";
}

std::string_view bridge_world_script() {
  // Requests arrive as __fw_request events carrying a JSON string with an id. Each is forwarded
  // together with the page's address, and the reply or rejection is sent back as a __fw_response
  // event under the same id. Non-top frames and details that do not parse are ignored.
  return R"JS((() => {
  if (window.top !== window) return;
  const handler = window.webkit.messageHandlers.fwBridge;
  const answer = (message) =>
    document.dispatchEvent(new CustomEvent('__fw_response', { detail: JSON.stringify(message) }));
  document.addEventListener('__fw_request', (event) => {
    if (typeof event.detail !== 'string') return;
    let id;
    try { id = JSON.parse(event.detail).id; } catch (_) { return; }
    handler.postMessage(JSON.stringify({ request: event.detail, url: location.href })).then(
      (reply) => {
        const result = JSON.parse(reply);
        answer(result.ok ? { id, ok: true, value: result.value } : { id, ok: false, error: result.error });
      },
      (error) => answer({ id, ok: false, error: String(error && error.message || error) }));
  });
  // Tells the native side where this frame is about to go, before the engine asks whether it may.
  if (window.navigation) {
    const tell = window.webkit.messageHandlers.fwNavigation;
    navigation.addEventListener('navigate', (event) => {
      if (event.isTrusted) tell.postMessage(event.destination.url);
    });
  }
})();
)JS";
}

}  // namespace fw::gtk
