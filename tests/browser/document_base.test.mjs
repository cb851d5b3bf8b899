// The document base in a real browser: the program builds htm_out from the
// fixture texts, unattended, and headless Chromium opens its files as
// file:// pages and is used the way a reader uses them.
//
// Environment:
//   DOCBASE_PROGRAM        the built program (required)
//   DOCBASE_INFO_ADDRESS   the maker's address it was built with (default www.example.org)
//   DOCBASE_SEARCH_ENGINE  its web search query address (default http://www.google.com/search?q=)
//   DOCBASE_ARTIFACTS      folder for the screenshots (default: none taken)
//   CHROMIUM               the browser (default /usr/bin/chromium)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const program = process.env.DOCBASE_PROGRAM;
const infoAddress = process.env.DOCBASE_INFO_ADDRESS || 'www.example.org';
const searchEngine = process.env.DOCBASE_SEARCH_ENGINE || 'http://www.google.com/search?q=';
const artifacts = process.env.DOCBASE_ARTIFACTS || '';
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const destination = 'www.dest.example';

// The word the reader follows through the base: twice on the first text's
// page, once on each later one.
const followedWord = 'harbour';

let runDir;       // the program's run directory, holding the marker
let htmOut;       // its htm_out
let targetSite;   // the site the program serves, as it printed it
let profileDir;   // the browser's fresh profile
let context;      // the browser
let pageFiles;    // page_*.htm in htm_out, sorted
const documents = new Map(); // file name -> { ids, links, titleIds }

function fileUrl(name) {
  return pathToFileURL(path.join(htmOut, name)).href;
}

// The file name and fragment a resolved file:// address names in htm_out.
function target(href) {
  const url = new URL(href);
  assert.equal(url.protocol, 'file:', href);
  const file = fileURLToPath(url);
  assert.equal(path.dirname(file), htmOut, `${href} leaves htm_out`);
  return { file: path.basename(file), id: decodeURIComponent(url.hash.slice(1)) };
}

// Runs the program in a fresh directory whose path carries the unattended
// marker, with the fixture's texts, and gives the destination address on
// standard input.
function buildBase() {
  runDir = fs.mkdtempSync(path.join(os.tmpdir(), 'docbase_browser_Batch_RunFold_Auto_Mode_'));
  const name = path.basename(program);
  fs.copyFileSync(program, path.join(runDir, name));
  fs.chmodSync(path.join(runDir, name), 0o755);
  fs.cpSync(path.join(here, 'fixture', 'txt_in'), path.join(runDir, 'txt_in'), { recursive: true });
  const run = spawnSync(`./${name}`, [], {
    cwd: runDir,
    input: `${destination}\n`,
    encoding: 'utf8',
    timeout: 120_000,
  });
  assert.equal(run.status, 0, `the program failed:\n${run.stdout}\n${run.stderr}`);
  // The program names its site on the line after the path it was started by.
  const lines = run.stdout.split('\n');
  targetSite = lines[lines.indexOf(`./${name}`) + 1];
  assert.ok(targetSite, run.stdout);
  htmOut = path.join(runDir, 'htm_out');
  pageFiles = fs.readdirSync(htmOut).filter((f) => /^page_\d+\.htm$/.test(f)).sort();
}

// Ids written inside a page's <title>: a browser reads the title as text,
// so a word element there is no element and its id names nothing.
function idsInTitles(file) {
  const html = fs.readFileSync(path.join(htmOut, file), 'latin1');
  const ids = new Set();
  for (const title of html.matchAll(/<title>([\s\S]*?)<\/title>/gi)) {
    for (const id of title[1].matchAll(/id="([^"]+)"/g)) ids.add(id[1]);
  }
  return ids;
}

// Opens every file of htm_out once and notes its element ids and its links.
async function readDocuments() {
  const page = await context.newPage();
  for (const file of fs.readdirSync(htmOut).sort()) {
    await page.goto(fileUrl(file));
    const seen = await page.evaluate(() => ({
      ids: [...document.querySelectorAll('[id]')].map((e) => e.id),
      links: [...document.querySelectorAll('a[href]')].map((a) => ({
        raw: a.getAttribute('href'),
        href: a.href,
        text: a.textContent,
        id: a.getAttribute('id'),
      })),
    }));
    documents.set(file, { ids: new Set(seen.ids), links: seen.links, titleIds: idsInTitles(file) });
  }
  await page.close();
}

// The computed look of every element that carries the id, beside the look
// of the element it stands in.
async function looks(page, id) {
  return page.evaluate((wanted) => [...document.querySelectorAll('[id]')]
    .filter((e) => e.id === wanted)
    .map((e) => {
      const style = getComputedStyle(e);
      const outer = getComputedStyle(e.parentElement);
      return {
        hidden: e.hasAttribute('hidden'),
        color: style.color,
        weight: style.fontWeight,
        size: parseFloat(style.fontSize),
        outerSize: parseFloat(outer.fontSize),
        display: style.display,
        shown: e.getClientRects().length > 0,
        text: e.textContent,
      };
    }), id);
}

// The word elements of a page: the spans a double-click opens the page from.
async function wordElements(page) {
  return page.evaluate(() => [...document.querySelectorAll('span[ondblclick]')]
    .map((e) => ({ id: e.id, text: e.textContent })));
}

// Every occurrence of the word is red, bold and at 140 %, its link groups
// are shown; every other word keeps its look and its link groups stay
// hidden.
async function expectHighlighted(page, id) {
  const words = (await wordElements(page)).filter((w) => w.id === id);
  assert.ok(words.length > 0, `no word element ${id} on ${page.url()}`);
  const marked = await looks(page, id);
  for (const look of marked) {
    assert.equal(look.color, 'rgb(255, 0, 0)', JSON.stringify(look));
    assert.equal(look.weight, '700', JSON.stringify(look));
    assert.ok(Math.abs(look.size - look.outerSize * 1.4) < 0.01, JSON.stringify(look));
  }
  const groups = marked.filter((l) => l.hidden);
  assert.equal(groups.length, words.length, 'one link group per occurrence');
  for (const group of groups) {
    assert.equal(group.display, 'inline');
    assert.ok(group.shown);
    assert.match(group.text, /^\s*\(\d+\)\(/);
  }
  const others = await page.evaluate((wanted) => [...document.querySelectorAll('span[id]')]
    .filter((e) => e.id !== wanted)
    .map((e) => {
      const style = getComputedStyle(e);
      const outer = getComputedStyle(e.parentElement);
      return {
        id: e.id,
        hidden: e.hasAttribute('hidden'),
        display: style.display,
        same: style.color === outer.color && style.fontWeight === outer.fontWeight &&
          style.fontSize === outer.fontSize,
      };
    }), id);
  assert.ok(others.length > 0);
  for (const other of others) {
    if (other.hidden) assert.equal(other.display, 'none', other.id);
    assert.ok(other.same, `${other.id} looks different from its surroundings`);
  }
}

// The element the address's fragment names exists and is in view.
async function expectLandedOn(page, href) {
  assert.equal(page.url(), href);
  const { id } = target(href);
  if (!id) return;
  const place = await page.evaluate((wanted) => {
    const e = document.getElementById(wanted);
    if (!e) return null;
    const box = e.getBoundingClientRect();
    return { top: box.top, bottom: box.bottom, height: innerHeight };
  }, id);
  assert.ok(place, `no element ${id} on ${href}`);
  assert.ok(place.bottom >= 0 && place.top < place.height, `${id} not in view: ${JSON.stringify(place)}`);
}

// Clicks the link and waits for the page it leads to.
async function follow(page, link, href) {
  await Promise.all([page.waitForURL(href), link.click()]);
  await page.waitForLoadState('load');
  await expectLandedOn(page, href);
}

// Saves what the page shows, down to the end of its text, as a picture for
// people.
async function saveScreenshot(page, name, width) {
  if (!artifacts) return;
  fs.mkdirSync(artifacts, { recursive: true });
  const bottom = await page.evaluate(() => {
    const text = document.createRange();
    text.selectNodeContents(document.body);
    return text.getBoundingClientRect().bottom;
  });
  const height = Math.min(Math.ceil(bottom) + 16, page.viewportSize().height);
  await page.screenshot({ path: path.join(artifacts, name), clip: { x: 0, y: 0, width, height } });
}

// Opens the page the way a reader does: a double-click on the first
// element of the word, which opens the page again at the word.
async function doubleClickWord(file, word) {
  const page = await context.newPage();
  await page.goto(fileUrl(file));
  const exactly = new RegExp(`^${word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`, 'i');
  const element = page.locator('span[ondblclick]', { hasText: exactly }).first();
  const id = await element.getAttribute('id');
  const [popup] = await Promise.all([page.waitForEvent('popup'), element.dblclick()]);
  await popup.waitForLoadState('load');
  return { page, popup, id };
}

before(async () => {
  assert.ok(program, 'set DOCBASE_PROGRAM to the built program');
  buildBase();
  profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'docbase_browser_profile_'));
  context = await chromium.launchPersistentContext(profileDir, {
    executablePath: browserPath,
    headless: true,
    viewport: { width: 900, height: 600 },
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
  // Nothing leaves the machine: the web-search links are never followed.
  await context.route(/^https?:/, (route) => route.abort());
  await readDocuments();
});

after(async () => {
  await context?.close();
  if (profileDir) fs.rmSync(profileDir, { recursive: true, force: true });
  if (runDir) fs.rmSync(runDir, { recursive: true, force: true });
});

describe('a double-click on a word', () => {
  test('opens the page at the word, every occurrence highlighted and its link groups shown', async () => {
    const { page, popup, id } = await doubleClickWord('page_02.htm', followedWord);
    assert.match(id, /^id\d{8}$/);
    assert.equal(popup.url(), `${fileUrl('page_02.htm')}#${id}`);
    // Opened without a fragment, the page shows nothing highlighted.
    for (const look of await looks(page, id)) {
      assert.notEqual(look.color, 'rgb(255, 0, 0)');
      if (look.hidden) assert.equal(look.display, 'none');
    }
    await expectHighlighted(popup, id);
    const words = (await wordElements(popup)).filter((w) => w.id === id);
    assert.equal(words.length, 2);
    assert.ok(words.every((w) => w.text.toLowerCase() === followedWord));
    await saveScreenshot(popup, 'highlighted-page.png', 720);
    await page.close();
    await popup.close();
  });

  test('works on every page that holds words, the first page too', async () => {
    for (const file of pageFiles) {
      const page = await context.newPage();
      await page.goto(fileUrl(file));
      const words = await wordElements(page);
      await page.close();
      // The last word of the page, outside the title.
      const inTitle = documents.get(file).titleIds;
      const word = words.filter((w) => !inTitle.has(w.id)).at(-1);
      assert.ok(word, `no word on ${file}`);
      const opened = await doubleClickWord(file, word.text);
      assert.equal(opened.popup.url(), `${fileUrl(file)}#${opened.id}`);
      await expectHighlighted(opened.popup, opened.id);
      await opened.page.close();
      await opened.popup.close();
    }
  });
});

describe('the links of a link group', () => {
  test('land on the anchors and pages they name', async () => {
    const { page, popup, id } = await doubleClickWord('page_02.htm', followedWord);
    await page.close();
    const start = popup.url();
    const group = popup.locator(`span[hidden][id="${id}"]`).first();
    const links = await group.locator('a').evaluateAll((as) => as.map((a) => ({ text: a.textContent, href: a.href })));
    assert.deepEqual(links.map((l) => l.text.replace(/[,)]/g, '')), ['>', 'i', 's', 'c', '>>']);
    const expected = {
      '>': `${fileUrl('page_02.htm')}#${id}_2`,
      i: `${fileUrl('i_1.htm')}#${id}`,
      s: `${fileUrl('s_1.htm')}#${id}_1`,
      c: fileUrl('files_list.htm'),
      '>>': `${fileUrl('page_03.htm')}#${id}`,
    };
    for (const [k, link] of links.entries()) {
      const name = link.text.replace(/[,)]/g, '');
      assert.equal(link.href, expected[name], name);
      await popup.goto('about:blank');
      await popup.goto(start);
      await follow(popup, popup.locator(`span[hidden][id="${id}"]`).first().locator('a').nth(k), link.href);
    }
    await popup.close();

    // Where they land: the next occurrence's anchor stands after the second
    // link group; the key-word entry, the search-page word and the next page
    // show the same word.
    const tab = await context.newPage();
    await tab.goto(expected['>']);
    assert.equal(await tab.evaluate((wanted) => document.getElementById(wanted).previousElementSibling.textContent.trim().slice(0, 3),
      `${id}_2`), '(2)');
    await tab.goto(expected.i);
    assert.equal((await tab.textContent(`[id="${id}"]`)).toLowerCase(), followedWord);
    assert.equal(await tab.getAttribute(`[id="${id}"]`, 'href'), `page_02.htm#${id}`);
    await tab.goto(expected.s);
    assert.match((await tab.textContent(`[id="${id}_1"]`)).toLowerCase(), new RegExp(followedWord));
    const searchLook = await looks(tab, `${id}_1`);
    assert.equal(searchLook[0].color, 'rgb(255, 0, 0)');
    await tab.close();
  });

  test('">>" walks the pages that hold the word, highlighted on each', async () => {
    const { page, popup, id } = await doubleClickWord('page_02.htm', followedWord);
    await page.close();
    const visited = ['page_02.htm'];
    for (;;) {
      const next = popup.locator(`span[hidden][id="${id}"] a`, { hasText: '>>' }).last();
      if (await next.count() === 0) break;
      const href = await next.evaluate((a) => a.href);
      await follow(popup, next, href);
      await expectHighlighted(popup, id);
      visited.push(target(href).file);
    }
    assert.deepEqual(visited, ['page_02.htm', 'page_03.htm', 'page_04.htm']);
    await popup.close();
  });
});

describe('the index pages', () => {
  test('every link of every file lands on an existing page and anchor', () => {
    let checked = 0;
    for (const [file, doc] of documents) {
      for (const link of doc.links) {
        if (/^https?:/.test(link.raw)) continue;
        const { file: to, id } = target(link.href);
        const goal = documents.get(to);
        assert.ok(goal, `${file}: ${link.raw} names a missing file`);
        // An id inside a title names the page's top: it is no element.
        if (id && !goal.ids.has(id)) {
          assert.ok(goal.titleIds.has(id), `${file}: ${link.raw} names a missing anchor`);
        }
        ++checked;
      }
    }
    assert.ok(checked > 1000, `only ${checked} links`);
  });

  test('the web-search links hold the words they search for, never followed', () => {
    const sites = new Set([targetSite, destination]);
    let checked = 0;
    for (const [file, doc] of documents) {
      const group = (/^[is]_(\d+)\.htm$/.exec(file) || [])[1];
      let entryWord = null; // key-word index: the entry the links belong to
      let lineWords = [];   // search page: the words of the current line
      for (const link of doc.links) {
        if (!/^https?:/.test(link.raw)) {
          if (file.startsWith('i_') && link.id) entryWord = link.text;
          if (file.startsWith('s_') && link.raw.startsWith(`i_${group}.htm#`) && link.text !== `i_${group}`) {
            lineWords.push(link.text);
          }
          continue;
        }
        ++checked;
        if (link.raw === `http://${infoAddress}`) continue;
        assert.ok(link.raw.startsWith(searchEngine), `${file}: ${link.raw}`);
        const query = link.raw.slice(searchEngine.length);
        const site = link.text.trim();
        if (file.startsWith('i_')) {
          assert.equal(query, `${entryWord} site:${targetSite}`, file);
          assert.equal(site, targetSite);
        } else if (file.startsWith('s_')) {
          assert.ok(lineWords.length > 0 && lineWords.length <= 28, `${file}: ${lineWords}`);
          const words = lineWords.map((w) => `${w} `).join('');
          if (site === 'web_search') {
            assert.equal(query, words, file);
            lineWords = [];
          } else {
            assert.ok(sites.has(site), `${file}: ${site}`);
            assert.equal(query, `${words} site:${site}`, file);
          }
        } else {
          assert.fail(`${file} holds a web search: ${link.raw}`);
        }
      }
    }
    assert.ok(checked > 100, `only ${checked} web links`);
  });

  test('a reader follows the home index, a key-word entry, the search page and the content list', async () => {
    const tab = await context.newPage();
    await tab.goto(fileUrl('index.htm'));
    await saveScreenshot(tab, 'home-index.png', 900);
    // The home index: the word's group links, in group order.
    const row = await tab.evaluate((word) => {
      const start = [...document.body.childNodes].findIndex((n) => n.nodeType === 3 && n.textContent.trim() === word);
      const links = [];
      for (let n = document.body.childNodes[start + 1]; n && n.nodeName !== 'BR'; n = n.nextSibling) {
        if (n.nodeName === 'A') links.push({ href: n.href, text: n.textContent });
      }
      return links;
    }, followedWord);
    assert.deepEqual(row.map((l) => target(l.href).file), ['i_1.htm', 'i_2.htm']);
    assert.equal(row[0].text.replace(/\u00a0/g, ' '), '(i_1,  3)');
    const id = target(row[0].href).id;
    await follow(tab, tab.locator(`a[href="i_1.htm#${id}"]`).first(), row[0].href);

    // The key-word entry: the word on its first page, opened at the word.
    const entry = tab.locator(`a[id="${id}"]`).first();
    assert.equal((await entry.textContent()).toLowerCase(), followedWord);
    await follow(tab, entry, `${fileUrl('page_02.htm')}#${id}`);
    await expectHighlighted(tab, id);

    // Back in the key-word index: the entry's search-page and home-index links.
    await tab.goto(row[0].href);
    await follow(tab, tab.locator(`a[href="s_1.htm#${id}_1"]`).first(), `${fileUrl('s_1.htm')}#${id}_1`);
    const look = await looks(tab, `${id}_1`);
    assert.equal(look[0].color, 'rgb(255, 0, 0)');
    await tab.goto(row[0].href);
    await follow(tab, tab.locator(`a[href="index.htm#${id}"]`).first(), `${fileUrl('index.htm')}#${id}`);

    // The search page: a line's Content link lands on its page in the content list.
    await tab.goto(`${fileUrl('s_1.htm')}#${id}_1`);
    const content = tab.locator('a[href^="files_list.htm#page_02.htm"]').first();
    await follow(tab, content, `${fileUrl('files_list.htm')}#page_02.htm`);

    // The content list: one link per page, in order, each opening its page.
    const listed = await tab.evaluate(() => [...document.querySelectorAll('a')]
      .map((a) => a.getAttribute('href')).filter((h) => !/^https?:/.test(h)));
    assert.deepEqual(listed, pageFiles);
    await follow(tab, tab.locator('a[href="page_03.htm"]'), fileUrl('page_03.htm'));
    await tab.close();
  });
});

describe('Before, Next and Content', () => {
  test('walk every page in the content list\'s order, both ways', async () => {
    const order = documents.get('files_list.htm').links
      .filter((l) => !/^https?:/.test(l.raw)).map((l) => target(l.href).file);
    assert.deepEqual(order, pageFiles);
    assert.ok(order.length >= 4);
    const tab = await context.newPage();
    const nav = (text) => tab.locator('a').filter({ hasText: new RegExp(`^\\s*${text}\\s*$`) });

    // Forward with the top block's Next, checking both blocks on the way.
    await tab.goto(fileUrl(order[0]));
    for (const [k, file] of order.entries()) {
      assert.equal(target(tab.url()).file, file);
      assert.equal(await nav('Before').count(), k === 0 ? 0 : 2, file);
      assert.equal(await nav('Next').count(), k === order.length - 1 ? 0 : 2, file);
      assert.equal(await nav('Content').count(), 2, file);
      for (const which of [0, 1]) {
        if (k > 0) assert.equal(await nav('Before').nth(which).evaluate((a) => a.href), fileUrl(order[k - 1]));
        if (k < order.length - 1) assert.equal(await nav('Next').nth(which).evaluate((a) => a.href), fileUrl(order[k + 1]));
        assert.equal(await nav('Content').nth(which).evaluate((a) => a.href), fileUrl('files_list.htm'));
      }
      if (k < order.length - 1) await follow(tab, nav('Next').first(), fileUrl(order[k + 1]));
    }
    // Back with the bottom block's Before.
    for (let k = order.length - 1; k > 0; --k) {
      await follow(tab, nav('Before').last(), fileUrl(order[k - 1]));
    }
    await follow(tab, nav('Content').last(), fileUrl('files_list.htm'));
    await tab.close();
  });
});
