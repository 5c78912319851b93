#include "framework/ipc/page_scripts.h"

namespace fw::ipc {

std::string_view invoke_script() {
  return R"JS((() => {
  if (window.top !== window || window.__FW__) return;
  const pending = new Map();
  const handlers = new Map();
  let nextId = 1;
  const send = (message) =>
    document.dispatchEvent(new CustomEvent('__fw_request', { detail: JSON.stringify(message) }));
  document.addEventListener('__fw_response', (event) => {
    if (typeof event.detail !== 'string') return;
    const answer = JSON.parse(event.detail);
    const call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.ok) call.resolve(answer.value); else call.reject(answer.error);
  });
  document.addEventListener('__fw_event', (event) => {
    if (typeof event.detail !== 'string') return;
    const message = JSON.parse(event.detail);
    const handler = handlers.get(message.id);
    if (handler) handler({ event: message.event, id: message.id, payload: message.payload });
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
    send(message);
  });
  const listen = async (event, handler) => {
    const id = await invoke('event.listen', { event });
    handlers.set(id, handler);
    return () => { handlers.delete(id); return invoke('event.unlisten', { event, id }); };
  };
  const emit = (event, payload) => invoke('event.emit', { event, payload });
  const emitTo = (target, event, payload) => invoke('event.emit_to', { target, event, payload });
  Object.defineProperty(window, '__FW__', {
    value: Object.freeze({ invoke, listen, emit, emitTo }),
    writable: false,
    configurable: false,
  });
})();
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
})();
)JS";
}

}  // namespace fw::ipc
