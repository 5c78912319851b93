/*
 * Defines the page side of the call protocol. invoke gives each call a rising numeric id, keeps
 * its resolve and reject in pending, and dispatches the call as JSON. The '__fw_response' listener
 * settles the matching promise once and forgets it. Binary arguments go out as a bytes array and
 * anything else as json, with undefined sent as {}.
 */
#include "framework/ipc/page_scripts.h"

namespace fw::ipc {

std::string_view invoke_script() {
  // The early return when __FW__ already exists keeps a second run from replacing invoke. Answers
  // whose detail is not a string, or whose id is unknown or already settled, are ignored. The
  // property is non-writable, non-configurable and frozen, so page code cannot swap invoke.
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

}  // namespace fw::ipc
