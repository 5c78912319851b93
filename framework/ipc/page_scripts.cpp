#include "framework/ipc/page_scripts.h"

namespace fw::ipc {

std::string_view invoke_script() {
  return R"JS((() => {
  if (window.top !== window || window.__FW__) return;
  const pending = new Map();
  let nextId = 1;
  document.addEventListener('__fw_response', (event) => {
    if (typeof event.detail !== 'string') return;
    const answer = JSON.parse(event.detail);
    const call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.ok) call.resolve(answer.value); else call.reject(answer.error);
  });
  const invoke = (cmd, args) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    const message = { id, cmd };
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      message.bytes = Array.from(new Uint8Array(args instanceof ArrayBuffer ? args : args.buffer));
    } else {
      message.json = args === undefined ? {} : args;
    }
    document.dispatchEvent(new CustomEvent('__fw_request', { detail: JSON.stringify(message) }));
  });
  Object.defineProperty(window, '__FW__', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
  });
})();
)JS";
}

std::string_view hide_navigation_script() {
  return R"JS(delete Window.prototype.navigation; delete window.navigation;
)JS";
}

std::string_view bridge_world_script() {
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

}  // namespace fw::ipc
