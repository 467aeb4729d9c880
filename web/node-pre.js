// legion_node (scripts/web-same) runs the browser build's program in node, headless: what the
// page would give it and node lacks is stood in for here, doing nothing (a phone's vibration).
if (typeof globalThis.navigator === 'undefined') globalThis.navigator = {};
