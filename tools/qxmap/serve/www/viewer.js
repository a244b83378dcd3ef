// The qxmap viewer: shows the map image that the server draws through the map service and
// turns the pointer, the wheel and the keys into new views. While a new image is on its
// way the shown one is moved and scaled in place; an answer that a later request has made
// stale is dropped (each kind of request aborts the one before and checks its number).
"use strict";

(function () {
  const MIN_SCALE = 0.01;
  const MAX_SCALE = 200000;
  const MAX_SIDE = 4096;
  const WHEEL_STEP = 1.25;     // scale factor of one wheel notch
  const KEY_STEP = 2;          // scale factor of + and -
  const ROTATE_STEP = 15;      // degrees per turn
  const PAN_STEP = 100;        // pixels per arrow key
  const CLICK_SLOP = 5;        // pixels a click may move and still be a click
  const PICK_RADIUS = 8;       // pixels around a click that features are picked in
  const CHOSEN_SCALE = 2;      // metres per pixel that a chosen place is shown at, at most
  const VIEW_DELAY_MS = 40;    // changes within this time make one request
  const SUGGEST_DELAY_MS = 120;

  const $ = (id) => document.getElementById(id);
  const mapEl = $("map");
  const imageEl = $("map-image");
  const searchEl = $("search");
  const suggestionsEl = $("suggestions");
  const noteEl = $("search-note");
  const detailsEl = $("details");
  const detailsBody = $("details-body");

  // The view asked for. lon/lat: centre; scale: metres per pixel; rot: degrees.
  // A position as the command line and the URL write it: longitude first, labelled.
  function lonLatText(lon, lat, digits) {
    return "lon " + lon.toFixed(digits) + ", lat " + lat.toFixed(digits);
  }

  const state = { lon: 0, lat: 0, scale: 1000, rot: 0, threeD: false, style: "day", mark: null };
  // The image on screen: the server's account of it and where it is drawn now (scale s,
  // then moved by tx, ty), which differs from the identity while a new one is awaited.
  let shown = null;
  let preview = { s: 1, tx: 0, ty: 0 };
  let shownUrl = null;
  let pointer = null;  // the last pointer position over the map
  let pending = false; // a view was asked for and its image is not shown yet

  // One channel per kind of request: a new request aborts the previous one, and an answer
  // that arrives after a newer request started is ignored.
  function channel() {
    let seq = 0;
    let controller = null;
    return {
      start() {
        if (controller) controller.abort();
        controller = new AbortController();
        return { seq: ++seq, signal: controller.signal };
      },
      current(ticket) { return ticket.seq === seq; },
    };
  }
  const viewChannel = channel();
  const suggestChannel = channel();
  const pickChannel = channel();

  async function getJson(url, ticket) {
    const response = await fetch(url, { signal: ticket.signal });
    if (!response.ok) {
      const error = new Error((await response.text()).trim() || response.statusText);
      error.status = response.status;
      throw error;
    }
    return response.json();
  }

  function query(params) {
    const pairs = [];
    for (const [key, value] of Object.entries(params)) {
      if (value !== undefined && value !== null) {
        pairs.push(encodeURIComponent(key) + "=" + encodeURIComponent(String(value)));
      }
    }
    return pairs.join("&");
  }

  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  const fixed = (v, digits) => Number(v.toFixed(digits));

  function normaliseRotation(degrees) {
    let r = degrees % 360;
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    return r;
  }

  function viewParams(view) {
    return {
      lon: fixed(view.lon, 7), lat: fixed(view.lat, 7), scale: fixed(view.scale, 4),
      rot: fixed(view.rot, 2), "3d": view.threeD ? 1 : 0, style: view.style,
      w: view.w, h: view.h,
      mark: view.mark ? fixed(view.mark[0], 7) + "," + fixed(view.mark[1], 7) : undefined,
    };
  }

  function windowSize() {
    return {
      w: clamp(Math.round(mapEl.clientWidth) || 1, 1, MAX_SIDE),
      h: clamp(Math.round(mapEl.clientHeight) || 1, 1, MAX_SIDE),
    };
  }

  // The map position under a window point, by the shown image's screen steps.
  function positionAt(x, y) {
    const s = shown.screen;
    const ix = (x - preview.tx) / preview.s - s.x;
    const iy = (y - preview.ty) / preview.s - s.y;
    return [shown.center[0] + ix * s.perX[0] + iy * s.perY[0],
            shown.center[1] + ix * s.perX[1] + iy * s.perY[1]];
  }

  // After the shown image was moved or scaled: the view centre is what now lies under the
  // middle of the window.
  function centreFromPreview() {
    if (!shown) return;
    const size = windowSize();
    const [lon, lat] = positionAt(size.w / 2, size.h / 2);
    state.lon = clamp(lon, -180, 180);
    state.lat = clamp(lat, -90, 90);
  }

  // Pans made while the shown image was on its way: the image is moved so that the
  // centre of the view as it is now lies in the middle of the window, as it did on the
  // image before, instead of snapping back to the centre the image was asked for with.
  function keepPans(view) {
    if (view.scale !== state.scale || view.rot !== state.rot || view.threeD !== state.threeD) {
      return;
    }
    const s = shown.screen;
    const dLon = state.lon - view.lon;
    const dLat = state.lat - view.lat;
    const det = s.perX[0] * s.perY[1] - s.perY[0] * s.perX[1];
    if (!det || (dLon === 0 && dLat === 0)) return;
    // The image steps (ix, iy) that the centre moved by: perX ix + perY iy = (dLon, dLat).
    const ix = (dLon * s.perY[1] - s.perY[0] * dLat) / det;
    const iy = (s.perX[0] * dLat - dLon * s.perX[1]) / det;
    preview.tx = -ix;
    preview.ty = -iy;
  }

  function applyPreview() {
    imageEl.style.transform =
      `matrix(${preview.s}, 0, 0, ${preview.s}, ${preview.tx}, ${preview.ty})`;
  }

  function panBy(dx, dy) {
    if (!shown) return;
    preview.tx += dx;
    preview.ty += dy;
    applyPreview();
    centreFromPreview();
    scheduleView();
  }

  // Zooms by `factor` (above 1: closer) keeping the map under window point (x, y) in place.
  function zoomAround(factor, x, y) {
    const scale = clamp(state.scale / factor, MIN_SCALE, MAX_SCALE);
    factor = state.scale / scale;
    if (factor === 1) return;
    state.scale = scale;
    if (shown) {
      preview.tx = x - (x - preview.tx) * factor;
      preview.ty = y - (y - preview.ty) * factor;
      preview.s *= factor;
      applyPreview();
      centreFromPreview();
    }
    scheduleView();
  }

  function zoomAtPointer(factor) {
    const size = windowSize();
    const at = pointer || { x: size.w / 2, y: size.h / 2 };
    zoomAround(factor, at.x, at.y);
  }

  let viewTimer = null;
  function scheduleView(now) {
    pending = true;
    writeHash();
    showStatus();
    clearTimeout(viewTimer);
    viewTimer = setTimeout(requestView, now ? 0 : VIEW_DELAY_MS);
  }

  async function requestView() {
    const size = windowSize();
    const view = { ...state, ...size };
    const ticket = viewChannel.start();
    const timerOfRequest = viewTimer;
    const latest = () => viewChannel.current(ticket) && viewTimer === timerOfRequest;
    try {
      const response = await fetch("api/view.png?" + query(viewParams(view)),
                                   { signal: ticket.signal });
      if (!response.ok) throw new Error((await response.text()).trim());
      const about = JSON.parse(response.headers.get("X-Map-View"));
      const blob = await response.blob();
      if (!viewChannel.current(ticket)) return;
      const url = URL.createObjectURL(blob);
      const loader = new Image();
      loader.src = url;
      await loader.decode();
      if (!viewChannel.current(ticket)) {
        URL.revokeObjectURL(url);
        return;
      }
      imageEl.src = url;
      imageEl.width = about.width;
      imageEl.height = about.height;
      if (shownUrl) URL.revokeObjectURL(shownUrl);
      shownUrl = url;
      shown = about;
      shown.mark = view.mark;
      preview = { s: 1, tx: 0, ty: 0 };
      // A change made while this image was on its way has a request of its own coming.
      pending = !latest();
      if (pending) keepPans(view);
      applyPreview();
      document.body.dataset.views = String(Number(document.body.dataset.views || 0) + 1);
      showError("");
      showStatus();
    } catch (error) {
      if (error.name === "AbortError" || !viewChannel.current(ticket)) return;
      showError(error.message || "the map could not be drawn");
    }
  }

  // ---- the address bar keeps the view --------------------------------------------------

  function writeHash() {
    const params = viewParams({ ...state, w: undefined, h: undefined });
    delete params.w;
    delete params.h;
    history.replaceState(null, "", "#" + query(params));
  }

  // Takes the view from the address; false when it holds none.
  function readHash() {
    const params = new URLSearchParams(location.hash.slice(1));
    const number = (key, lo, hi) => {
      const text = params.get(key);
      if (text === null || text.trim() === "") return null;
      const v = Number(text);
      return Number.isFinite(v) && v >= lo && v <= hi ? v : null;
    };
    const lon = number("lon", -180, 180);
    const lat = number("lat", -90, 90);
    const scale = number("scale", MIN_SCALE, MAX_SCALE);
    if (lon === null || lat === null || scale === null) return false;
    state.lon = lon;
    state.lat = lat;
    state.scale = scale;
    state.rot = normaliseRotation(number("rot", -360, 360) || 0);
    state.threeD = params.get("3d") === "1";
    state.style = params.get("style") === "night" ? "night" : "day";
    const mark = (params.get("mark") || "").split(",").map(Number);
    state.mark = mark.length === 2 && mark.every(Number.isFinite) &&
                 Math.abs(mark[0]) <= 180 && Math.abs(mark[1]) <= 90 ? mark : null;
    return true;
  }

  // ---- status line and panels -------------------------------------------------------------

  function showStatus() {
    const level = shown && !pending ? shown.level : null;
    $("status-level").textContent = level === null ? "level …" : "level " + level;
    $("status-scale").textContent =
      (state.scale >= 10 ? state.scale.toFixed(0) : state.scale.toFixed(2)) + " m/px";
    $("status-center").textContent = lonLatText(state.lon, state.lat, 5);
    showScaleBar();
    $("status-view").textContent =
      "rotation " + Math.round(state.rot) + "°" + (state.threeD ? " · 3D" : "") + " · " + state.style;
    $("tilt").setAttribute("aria-pressed", String(state.threeD));
    $("style").setAttribute("aria-pressed", String(state.style === "night"));
    $("style").textContent = state.style === "night" ? "Day" : "Night";
    document.body.classList.toggle("night", state.style === "night");
  }

  // The longest round length (1, 2 or 5 times a power of ten) that fits in 120 pixels at
  // the view's centre.
  function showScaleBar() {
    const most = state.scale * 120;
    let metres = 0;
    if (most >= 1) {
      const power = Math.pow(10, Math.floor(Math.log10(most)));
      metres = [5, 2, 1].map((step) => step * power).find((length) => length <= most);
    }
    $("scale-bar").hidden = metres === 0;
    $("scale-bar-line").style.width = Math.round(metres / state.scale) + "px";
    $("scale-bar-text").textContent = metres >= 1000 ? metres / 1000 + " km" : metres + " m";
  }

  function showError(text) { $("status-error").textContent = text; }

  function element(tag, text, className) {
    const el = document.createElement(tag);
    if (text !== undefined) el.textContent = text;
    if (className) el.className = className;
    return el;
  }

  // ---- a click: the features at that point and the areas that hold it -------------------

  async function pick(x, y) {
    if (!shown) return;
    const ix = Math.round((x - preview.tx) / preview.s);
    const iy = Math.round((y - preview.ty) / preview.s);
    const view = { lon: shown.center[0], lat: shown.center[1], scale: shown.scale,
                   rot: shown.rotation, threeD: shown.threeD, style: shown.style,
                   w: shown.width, h: shown.height, mark: null };
    const ticket = pickChannel.start();
    detailsEl.hidden = false;
    detailsBody.replaceChildren(element("p", "Looking…"));
    try {
      const near = await getJson("api/nearest?" + query({ ...viewParams(view), x: ix, y: iy,
                                                           radius: PICK_RADIUS }), ticket);
      const [lon, lat] = near.position;
      const areas = await getJson("api/areas?" + query({ lon: fixed(lon, 7), lat: fixed(lat, 7) }),
                                  ticket);
      if (!pickChannel.current(ticket)) return;
      showDetails(near, areas);
    } catch (error) {
      if (error.name === "AbortError" || !pickChannel.current(ticket)) return;
      detailsBody.replaceChildren(element("p", error.message));
    }
  }

  function showDetails(near, areas) {
    const body = [];
    const [lon, lat] = near.position;
    body.push(element("p", lonLatText(lon, lat, 6), "where"));
    body.push(element("h3", near.results.length ? "Features" : "No feature here"));
    for (const feature of near.results) {
      const box = element("div", undefined, "feature");
      const named = (key) => (feature.attributes.find((a) => a.name === key) || {}).value;
      box.append(element("h3", feature.name || named("name:en") || feature.category ||
                               "feature " + feature.feature));
      const table = element("table");
      const rows = [["id", feature.feature]];
      if (feature.category) rows.push(["category", feature.category]);
      for (const a of feature.attributes) rows.push([a.name, a.value]);
      for (const [name, value] of rows) {
        const tr = element("tr");
        tr.append(element("td", name), element("td", value));
        table.append(tr);
      }
      box.append(table);
      body.push(box);
    }
    body.push(element("h3", "Areas"));
    for (const chain of areas.areas) {
      const list = element("ol", undefined, "areas");
      for (const area of chain) {
        list.append(element("li", (area.name || "area " + area.code) + " (level " + area.level + ")"));
      }
      body.push(list);
    }
    if (!areas.areas.length) body.push(element("p", "No area holds this point"));
    detailsBody.replaceChildren(...body);
  }

  // ---- search ----------------------------------------------------------------------------

  let suggestions = [];
  let active = -1;
  let suggestTimer = null;

  function showSuggestions(places, note) {
    suggestions = places;
    active = -1;
    suggestionsEl.replaceChildren();
    places.forEach((place, i) => {
      const li = element("li", place.name);
      li.setAttribute("role", "option");
      li.append(element("span", lonLatText(place.lon, place.lat, 4), "where"));
      li.addEventListener("mousedown", (event) => {
        event.preventDefault();
        choose(i);
      });
      suggestionsEl.append(li);
    });
    suggestionsEl.hidden = places.length === 0;
    noteEl.textContent = note || "";
    noteEl.hidden = !note;
  }

  function highlight(i) {
    active = i;
    [...suggestionsEl.children].forEach((li, j) => li.classList.toggle("active", j === i));
  }

  function choose(i) {
    const place = suggestions[i];
    if (!place) return;
    searchEl.value = place.name;
    showSuggestions([]);
    state.lon = place.lon;
    state.lat = place.lat;
    state.scale = Math.min(state.scale, CHOSEN_SCALE);
    state.mark = [place.lon, place.lat];
    scheduleView(true);
  }

  async function suggest() {
    const text = searchEl.value.trim();
    const ticket = suggestChannel.start();
    if (!text) {
      showSuggestions([]);
      return;
    }
    try {
      const answer = await getJson("api/search?" + query({ q: text, mode: "prefix", limit: 8 }),
                                   ticket);
      if (suggestChannel.current(ticket)) showSuggestions(answer.results);
    } catch (error) {
      if (error.name !== "AbortError" && suggestChannel.current(ticket)) {
        showSuggestions([], error.message);
      }
    }
  }

  // Enter without a chosen suggestion: "Street 12" is a house number, "A & B" a crossing,
  // anything else a fuzzy search.
  async function fullSearch() {
    const text = searchEl.value.trim();
    if (!text) return;
    clearTimeout(suggestTimer);
    const ticket = suggestChannel.start();
    try {
      let places = [];
      const number = text.match(/^(.*\S)\s+(\d{1,9})$/);
      const cross = text.split(/\s+(?:&|\/|and)\s+/i);
      if (number) {
        try {
          const answer = await getJson("api/number?" + query({ street: number[1], n: number[2] }),
                                       ticket);
          places = [answer.result];
        } catch (error) {
          if (error.status !== 404) throw error;
        }
      } else if (cross.length === 2 && cross[0] && cross[1]) {
        const answer = await getJson("api/cross?" + query({ street: cross[0], other: cross[1] }),
                                     ticket);
        places = answer.results.map((p) => ({ ...p, name: cross[0] + " & " + p.name }));
      }
      if (!places.length) {
        const answer = await getJson("api/search?" + query({ q: text, mode: "fuzzy", limit: 10 }),
                                     ticket);
        places = answer.results;
      }
      if (!suggestChannel.current(ticket)) return;
      showSuggestions(places, places.length ? "" : "Nothing found for “" + text + "”");
      if (places.length === 1) choose(0);
    } catch (error) {
      if (error.name !== "AbortError" && suggestChannel.current(ticket)) {
        showSuggestions([], error.message);
      }
    }
  }

  searchEl.addEventListener("input", () => {
    clearTimeout(suggestTimer);
    suggestTimer = setTimeout(suggest, SUGGEST_DELAY_MS);
  });
  searchEl.addEventListener("keydown", (event) => {
    if (event.key === "ArrowDown" && suggestions.length) {
      highlight((active + 1) % suggestions.length);
      event.preventDefault();
    } else if (event.key === "ArrowUp" && suggestions.length) {
      highlight((active - 1 + suggestions.length) % suggestions.length);
      event.preventDefault();
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (active >= 0) choose(active);
      else fullSearch();
    } else if (event.key === "Escape") {
      showSuggestions([]);
    }
  });
  searchEl.addEventListener("blur", () => setTimeout(() => showSuggestions([]), 150));

  // ---- pointer, wheel and keys -----------------------------------------------------------

  let drag = null;
  mapEl.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    mapEl.setPointerCapture(event.pointerId);
    mapEl.focus();
    drag = { x: event.clientX, y: event.clientY, startX: event.clientX, startY: event.clientY,
             moved: false };
  });
  mapEl.addEventListener("pointermove", (event) => {
    pointer = { x: event.clientX, y: event.clientY };
    if (!drag) return;
    const dx = event.clientX - drag.x;
    const dy = event.clientY - drag.y;
    if (!drag.moved && Math.hypot(event.clientX - drag.startX, event.clientY - drag.startY) < CLICK_SLOP) {
      return;
    }
    drag.moved = true;
    mapEl.classList.add("dragging");
    drag.x = event.clientX;
    drag.y = event.clientY;
    panBy(dx, dy);
  });
  const endDrag = (event) => {
    if (!drag) return;
    const wasClick = !drag.moved && event.type === "pointerup";
    drag = null;
    mapEl.classList.remove("dragging");
    if (wasClick) pick(event.clientX, event.clientY);
  };
  mapEl.addEventListener("pointerup", endDrag);
  mapEl.addEventListener("pointercancel", endDrag);
  mapEl.addEventListener("pointerleave", () => { if (!drag) pointer = null; });
  mapEl.addEventListener("wheel", (event) => {
    event.preventDefault();
    if (event.deltaY === 0) return;
    zoomAround(event.deltaY < 0 ? WHEEL_STEP : 1 / WHEEL_STEP, event.clientX, event.clientY);
  }, { passive: false });

  function turn(degrees) {
    state.rot = normaliseRotation(state.rot + degrees);
    scheduleView();
  }
  function toggleTilt() { state.threeD = !state.threeD; scheduleView(); }
  function toggleStyle() { state.style = state.style === "day" ? "night" : "day"; scheduleView(); }

  $("zoom-in").addEventListener("click", () => { const s = windowSize(); zoomAround(KEY_STEP, s.w / 2, s.h / 2); });
  $("zoom-out").addEventListener("click", () => { const s = windowSize(); zoomAround(1 / KEY_STEP, s.w / 2, s.h / 2); });
  $("rotate-left").addEventListener("click", () => turn(-ROTATE_STEP));
  $("rotate-right").addEventListener("click", () => turn(ROTATE_STEP));
  $("north").addEventListener("click", () => { state.rot = 0; scheduleView(); });
  $("tilt").addEventListener("click", toggleTilt);
  $("style").addEventListener("click", toggleStyle);
  $("details-close").addEventListener("click", () => { detailsEl.hidden = true; });

  document.addEventListener("keydown", (event) => {
    if (event.target === searchEl || event.ctrlKey || event.metaKey || event.altKey) return;
    const actions = {
      "+": () => zoomAtPointer(KEY_STEP), "=": () => zoomAtPointer(KEY_STEP),
      "-": () => zoomAtPointer(1 / KEY_STEP), "_": () => zoomAtPointer(1 / KEY_STEP),
      q: () => turn(-ROTATE_STEP), e: () => turn(ROTATE_STEP),
      n: () => { state.rot = 0; scheduleView(); },
      t: toggleTilt, d: toggleStyle,
      ArrowLeft: () => panBy(PAN_STEP, 0), ArrowRight: () => panBy(-PAN_STEP, 0),
      ArrowUp: () => panBy(0, PAN_STEP), ArrowDown: () => panBy(0, -PAN_STEP),
      "/": () => searchEl.focus(),
    };
    const action = actions[event.key.length === 1 ? event.key.toLowerCase() : event.key];
    if (!action) return;
    event.preventDefault();
    action();
  });

  window.addEventListener("resize", () => scheduleView());
  window.addEventListener("hashchange", () => { if (readHash()) scheduleView(true); });

  // ---- start: the view of the address, or the whole data set ------------------------------

  async function start() {
    if (!readHash()) {
      try {
        const info = await getJson("api/info", { signal: undefined });
        const [minLon, minLat, maxLon, maxLat] = info.bounds;
        const size = windowSize();
        state.lon = (minLon + maxLon) / 2;
        state.lat = (minLat + maxLat) / 2;
        const metresX = (maxLon - minLon) * 111320 * Math.cos(state.lat * Math.PI / 180);
        const metresY = (maxLat - minLat) * 110540;
        state.scale = clamp(Math.max(metresX / size.w, metresY / size.h) * 1.05, MIN_SCALE, MAX_SCALE);
      } catch (error) {
        showError(error.message);
      }
    }
    scheduleView(true);
  }
  start();
})();
