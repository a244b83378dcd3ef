#!/usr/bin/env node
// The viewer page driven in the machine's Chromium through the DevTools protocol: the map
// image loads and shows a map with the data's credit and a scale bar, a Web Mercator tile
// loads into the page's map, a drag moves the centre, a typed street prefix offers the
// street and choosing it centres and marks the map there, the wheel settles on the last
// view asked for, and a click shows the attributes of the feature and the areas holding it.
//
// Environment: QXMAP (the program), SERVE_NODE_MODULES (where puppeteer-core is
// installed), SERVE_TEST_WORK (screenshots and the browser's profile), CHROMIUM (the
// browser; otherwise chromium or chromium-browser on PATH).
"use strict";

const assert = require("node:assert/strict");
const { spawn, execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const readline = require("node:readline");

const SKIP = 77;
const QXMAP = process.env.QXMAP || "qxmap";
const WORK = path.resolve(process.env.SERVE_TEST_WORK || "serve-test-work");
const MODULES = process.env.SERVE_NODE_MODULES || "node_modules";
const WIDTH = 1000;
const HEIGHT = 640;
// West Oakland, and the street that the search finds there.
const START = "#lon=-122.2925&lat=37.8048&scale=1.2";
const STREET = { name: "7th Street", lon: -122.3052296, lat: 37.8080699 };

// The path of the Web Mercator tile at `zoom` that holds a position.
function tilePath(lon, lat, zoom) {
  const n = 2 ** zoom;
  const phi = lat * Math.PI / 180;
  const x = Math.floor((lon + 180) / 360 * n);
  const y = Math.floor((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2 * n);
  return `tiles/${zoom}/${x}/${y}.png`;
}

function findBrowser() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch (error) {
      // not this one
    }
  }
  return null;
}

// Starts `qxmap serve --port 0` and resolves with its address, the first line it prints.
function startServer() {
  const server = spawn(QXMAP, ["serve", "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: server.stdout });
    const timer = setTimeout(() => reject(new Error("qxmap serve printed no address")), 30000);
    lines.once("line", (line) => {
      clearTimeout(timer);
      resolve({ server, url: line.trim() });
    });
    server.once("exit", (code) => reject(new Error(`qxmap serve ended early (${code})`)));
  });
}

function stopServer(server) {
  return new Promise((resolve) => {
    if (server.exitCode !== null) return resolve(server.exitCode);
    server.once("exit", (code, signal) => resolve(signal ? 128 : code));
    server.kill("SIGTERM");
  });
}

function viewOf(page) {
  return page.evaluate(() => Object.fromEntries(new URLSearchParams(location.hash.slice(1))));
}

const viewsShown = (page) => page.evaluate(() => Number(document.body.dataset.views || 0));

async function waitForNewView(page, before) {
  await page.waitForFunction((n) => Number(document.body.dataset.views || 0) > n,
                             { timeout: 20000 }, before);
}

// Distinct colours and size of an image read back through a canvas: the shown map image,
// or with `src` an image of that address placed in the page's map for the time it is read.
function imageColours(page, src = null) {
  return page.evaluate(async (src) => {
    let img = document.getElementById("map-image");
    if (src !== null) {
      img = document.createElement("img");
      img.style.position = "absolute";
      document.getElementById("map").append(img);
      await new Promise((resolve, reject) => {
        img.onload = resolve;
        img.onerror = () => reject(new Error("the image did not load: " + src));
        img.src = src;
      });
    }
    const canvas = document.createElement("canvas");
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext("2d");
    context.drawImage(img, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4) {
      colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    }
    if (src !== null) img.remove();
    return { width: img.naturalWidth, height: img.naturalHeight, colours: colours.size };
  }, src);
}

async function main() {
  const browserPath = findBrowser();
  if (!browserPath) {
    console.log("no Chromium found: install chromium or set CHROMIUM");
    return SKIP;
  }
  const puppeteer = require(path.join(path.resolve(MODULES), "puppeteer-core"));
  fs.rmSync(WORK, { recursive: true, force: true });
  fs.mkdirSync(WORK, { recursive: true });
  const shot = (page, name) => page.screenshot({ path: path.join(WORK, name) });

  const { server, url } = await startServer();
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", `--window-size=${WIDTH},${HEIGHT}`];
  // Chromium's sandbox cannot start as root; an ordinary user keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: browserPath, headless: true, args,
    userDataDir: path.join(WORK, "profile"),
  });
  const problems = [];
  try {
    const page = await browser.newPage();
    page.on("pageerror", (error) => problems.push("page error: " + error.message));
    page.on("console", (message) => {
      if (message.type() === "error") problems.push("console: " + message.text());
    });
    page.on("requestfailed", (request) => {
      // Requests that the page itself aborted because a newer one replaced them are fine.
      const failure = request.failure();
      if (!failure || !/ERR_ABORTED/.test(failure.errorText)) {
        problems.push("request failed: " + request.url());
      }
    });
    await page.setViewport({ width: WIDTH, height: HEIGHT });

    // The map image loads, fills the window and is not blank.
    await page.goto(url + START);
    await page.waitForFunction(() => Number(document.body.dataset.views || 0) >= 1,
                               { timeout: 20000 });
    const picture = await imageColours(page);
    assert.equal(picture.width, WIDTH);
    assert.equal(picture.height, HEIGHT);
    assert.ok(picture.colours > 8, `map image nearly blank: ${picture.colours} colours`);
    assert.match(await page.$eval("#status-level", (el) => el.textContent), /^level \d+$/);
    // A Web Mercator tile of the same place, as a slippy-map client asks for it, placed
    // in the page's map: it loads, 256 pixels square, and shows the map.
    const tile = await imageColours(page, tilePath(-122.2925, 37.8048, 16));
    assert.deepEqual([tile.width, tile.height], [256, 256]);
    assert.ok(tile.colours > 8, `tile nearly blank: ${tile.colours} colours`);

    // The data's credit and a scale bar whose length is its text at the view's scale.
    assert.equal(await page.$eval("#attribution", (el) => el.textContent),
                 "\u00a9 OpenStreetMap contributors");
    const bar = await page.$eval("#scale-bar", (el) => ({
      text: el.textContent, width: el.querySelector("#scale-bar-line").offsetWidth }));
    const [, length, unit] = bar.text.match(/^(\d+) (m|km)$/);
    assert.ok(Math.abs(bar.width - Number(length) * (unit === "km" ? 1000 : 1) / 1.2) <= 1,
              `scale bar of ${bar.width} px for ${bar.text}`);
    assert.match(await page.$eval("#status-center", (el) => el.textContent),
                 /^lon -122\.29250, lat 37\.80480$/);
    await shot(page, "01-start.png");

    // A drag to the left and up moves the centre east and south, by the dragged distance.
    const before = await viewOf(page);
    let shownCount = await viewsShown(page);
    await page.mouse.move(600, 400);
    await page.mouse.down();
    await page.mouse.move(450, 300, { steps: 8 });
    await page.mouse.move(400, 300, { steps: 4 });
    await page.mouse.up();
    await waitForNewView(page, shownCount);
    const dragged = await viewOf(page);
    const metresEast = (Number(dragged.lon) - Number(before.lon)) * 111320 *
                       Math.cos(Number(before.lat) * Math.PI / 180);
    const metresSouth = (Number(before.lat) - Number(dragged.lat)) * 111320;
    assert.ok(Math.abs(metresEast - 200 * 1.2) < 5, `drag moved ${metresEast} m east`);
    assert.ok(Math.abs(metresSouth - 100 * 1.2) < 5, `drag moved ${metresSouth} m south`);
    await shot(page, "02-dragged.png");

    // Typing a prefix of the street offers it; choosing it centres the map there, marked.
    await page.click("#search");
    await page.keyboard.type("7th", { delay: 60 });
    await page.waitForFunction((name) => [...document.querySelectorAll("#suggestions li")]
      .some((li) => li.textContent.startsWith(name)), { timeout: 20000 }, STREET.name);
    await shot(page, "03-suggestions.png");
    shownCount = await viewsShown(page);
    // The answer to an earlier prefix ("7t") may be replaced by the one to the whole text
    // while the test reaches for an item: the list is then read again.
    let chosen = false;
    for (let attempt = 0; attempt < 5 && !chosen; ++attempt) {
      try {
        for (const item of await page.$$("#suggestions li")) {
          if ((await item.evaluate((li) => li.textContent)).startsWith(STREET.name)) {
            await item.click();
            chosen = true;
            break;
          }
        }
      } catch (error) {
        if (!/detached/.test(String(error.message))) throw error;
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
    }
    assert.ok(chosen, "no suggestion to choose");
    await waitForNewView(page, shownCount);
    const centred = await viewOf(page);
    assert.ok(Math.abs(Number(centred.lon) - STREET.lon) < 1e-6, `centre lon ${centred.lon}`);
    assert.ok(Math.abs(Number(centred.lat) - STREET.lat) < 1e-6, `centre lat ${centred.lat}`);
    assert.equal(centred.mark, `${STREET.lon},${STREET.lat}`);
    assert.equal(await page.$eval("#search", (el) => el.value), STREET.name);
    await shot(page, "04-chosen.png");

    // The link of the view reopens it.
    const link = await page.url();
    const second = await browser.newPage();
    await second.setViewport({ width: WIDTH, height: HEIGHT });
    await second.goto(link);
    await second.waitForFunction(() => Number(document.body.dataset.views || 0) >= 1,
                                 { timeout: 20000 });
    assert.deepEqual(await viewOf(second), centred);
    await second.close();

    // A click on the street shows its attributes and the areas holding the point.
    await page.mouse.click(WIDTH / 2, HEIGHT / 2);
    await page.waitForFunction(() => {
      const details = document.getElementById("details");
      return !details.hidden && details.querySelector("table") && details.querySelector("ol.areas");
    }, { timeout: 20000 });
    const details = await page.$eval("#details-body", (el) => el.innerText);
    assert.match(details, new RegExp(STREET.name));
    assert.match(details, /highway/);
    assert.match(details, /West-Oakland/);
    assert.match(details, /California/);
    await shot(page, "05-details.png");

    // Several wheel notches in quick succession: the view that stays is the last one asked
    // for, and an image of it is shown.
    shownCount = await viewsShown(page);
    await page.mouse.move(300, 200);
    for (let i = 0; i < 4; i++) await page.mouse.wheel({ deltaY: 100 });
    await waitForNewView(page, shownCount);
    await page.waitForFunction(() => /^level \d+$/.test(
      document.getElementById("status-level").textContent), { timeout: 20000 });
    const zoomed = await viewOf(page);
    assert.ok(Math.abs(Number(zoomed.scale) - 1.2 / 1.25 ** -4) < 0.01,
              `scale after the wheel: ${zoomed.scale}`);

    // Night style, turned and in 3D: still a map.
    shownCount = await viewsShown(page);
    await page.click("#style");
    await page.click("#rotate-right");
    await page.click("#tilt");
    await waitForNewView(page, shownCount);
    await page.waitForFunction(() => /^level \d+$/.test(
      document.getElementById("status-level").textContent), { timeout: 20000 });
    const turned = await viewOf(page);
    assert.equal(turned.style, "night");
    assert.equal(turned["3d"], "1");
    assert.equal(Number(turned.rot), 15);
    assert.ok((await imageColours(page)).colours > 8, "night view nearly blank");
    await shot(page, "06-night-3d.png");

    // An image that is slow to come does not hold up the view asked for after it, and is
    // not shown when it comes at last.
    let holdNext = false;
    let held = null;
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      if (request.isInterceptResolutionHandled()) return;
      if (holdNext && request.url().includes("/api/view.png")) {
        holdNext = false;
        held = request;
        return;
      }
      request.continue();
    });
    holdNext = true;
    shownCount = await viewsShown(page);
    await page.click("#zoom-in");
    await page.waitForFunction(() => /^level …$/.test(
      document.getElementById("status-level").textContent), { timeout: 20000 });
    for (let i = 0; i < 200 && !held; i++) await new Promise((r) => setTimeout(r, 50));
    assert.ok(held, "the zoomed view was never asked for");
    await page.click("#rotate-right");
    await waitForNewView(page, shownCount);
    await page.waitForFunction(() => /^level \d+$/.test(
      document.getElementById("status-level").textContent), { timeout: 20000 });
    const latest = await viewOf(page);
    assert.equal(Number(latest.rot), 30);
    assert.equal(await viewsShown(page), shownCount + 1);
    try {
      await held.continue();
    } catch (error) {
      // The page has aborted it already.
    }
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(await viewsShown(page), shownCount + 1, "a stale image was shown");
    await page.setRequestInterception(false);

    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
    const status = await stopServer(server);
    assert.equal(status, 0, `qxmap serve ended with ${status}`);
  }
  console.log("viewer page: all checks passed; screenshots in " + WORK);
  return 0;
}

main().then((code) => process.exit(code), (error) => {
  console.error(error && error.stack ? error.stack : error);
  process.exit(1);
});
