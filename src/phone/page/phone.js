// The phone's side of 手机记账: pairing, the entry form, and a queue kept in the phone's
// storage, so that an entry made while the desktop is out of reach is sent once it is back.
// Every entry carries an id made here; the desktop stores each id once, so sending again is safe.
"use strict";

const TEXTS = {
  zh: {
    pairIntro: "给这台手机起个名字，然后在电脑上允许它记账。", deviceName: "名字", pair: "配对",
    payout: "支出", income: "收入", date: "日期", person: "人员", item: "项目", amount: "金额", note: "备注",
    save: "记一笔", recent: "最近记录", del: "删除", waiting: "待发送",
    noCode: "请用电脑上 手机记账 窗口里的二维码打开这个页面。", waitingDesk: "请在电脑上允许这台手机记账……",
    paired: "配对好了。", sent: "记好了：", kept: "电脑现在连不上，已存在手机里，连上后自动发送：",
    queued: "还有 {n} 笔等着发送。", offline: "电脑连不上，用的是上次的项目。", refused: "没有记上：",
    noAmount: "请输入金额。", noItem: "请选择项目。", noPerson: "请选择人员。", deleted: "已删除。",
    unpaired: "这台手机已在电脑上移除，请重新扫码配对。"
  },
  en: {
    pairIntro: "Name this phone, then allow it on the computer.", deviceName: "Name", pair: "Pair",
    payout: "Expense", income: "Income", date: "Date", person: "Person", item: "Item", amount: "Amount", note: "Note",
    save: "Record", recent: "Latest entries", del: "Delete", waiting: "waiting",
    noCode: "Open this page with the QR code in the computer's Phone entry window.",
    waitingDesk: "Allow this phone on the computer…", paired: "Paired.", sent: "Recorded: ",
    kept: "The computer is out of reach: kept on the phone, sent once it is back: ",
    queued: "{n} waiting to be sent.", offline: "The computer is out of reach: the lists are the last ones read.",
    refused: "Not recorded: ", noAmount: "Enter the amount.", noItem: "Choose the item.", noPerson: "Choose the person.",
    deleted: "Deleted.", unpaired: "This phone was removed on the computer: scan the code to pair again."
  }
};
const lang = document.documentElement.lang === "en" ? "en" : "zh";
const T = TEXTS[lang];
const $ = (id) => document.getElementById(id);
const store = {
  get(key, fallback) { try { const v = localStorage.getItem("kestrava." + key); return v === null ? fallback : JSON.parse(v); } catch (e) { return fallback; } },
  set(key, value) { localStorage.setItem("kestrava." + key, JSON.stringify(value)); }
};

let ledger = "payout";
let amount = "";
let lists = store.get("lists", null);
let sending = false;

function say(text, kind) { const s = $("status"); s.textContent = text; s.className = kind || ""; }

function newId() {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

function today() {
  const d = new Date();
  return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0");
}

async function call(method, path, body) {
  const headers = { "Content-Type": "application/json" };
  const token = store.get("token", "");
  if (token) headers.Authorization = "Bearer " + token;
  const response = await fetch(path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body), cache: "no-store" });
  let data = {};
  try { data = await response.json(); } catch (e) { /* an empty answer */ }
  if (response.status === 401 && token) unpair();
  return { status: response.status, data };
}

function unpair() {
  store.set("token", "");
  showPairing(T.unpaired);
}

// ---- pairing ----

function showPairing(text) {
  $("pairing").hidden = false;
  $("ledger").hidden = true;
  $("recent-box").hidden = true;
  say(text || (sessionStorage.getItem("kestrava.code") ? "" : T.noCode), text ? "bad" : "");
}

async function pair() {
  const code = sessionStorage.getItem("kestrava.code");
  const name = $("name").value.trim();
  if (!code) { say(T.noCode, "bad"); return; }
  let answer;
  try { answer = await call("POST", "/api/pair", { code, name }); } catch (e) { say(T.kept.replace(/[:：]\s*$/, ""), "bad"); return; }
  if (answer.status !== 202) { say(answer.data.error || String(answer.status), "bad"); return; }
  sessionStorage.removeItem("kestrava.code");
  say(T.waitingDesk);
  const pending = answer.data.pending;
  for (;;) {
    await new Promise((r) => setTimeout(r, 700));
    let state;
    try { state = await call("GET", "/api/pair?pending=" + encodeURIComponent(pending)); } catch (e) { continue; }
    if (state.status === 200 && state.data.state === "waiting") continue;
    if (state.status === 200 && state.data.state === "paired") {
      store.set("token", state.data.token);
      store.set("device", state.data.device);
      say(T.paired, "good");
      await showLedger();
    } else {
      say(state.data.error || String(state.status), "bad");
    }
    return;
  }
}

// ---- the form ----

function fillSelect(select, names, chosen) {
  select.replaceChildren(...names.map((n) => new Option(n, n)));
  if (chosen && names.includes(chosen)) select.value = chosen;
}

function fillLists() {
  if (!lists) return;
  fillSelect($("person"), lists.persons, $("person").value || store.get("person", "") || lists.lastPerson);
  fillSelect($("item"), ledger === "income" ? lists.incomeItems : lists.payoutItems);
  $("device").textContent = store.get("device", "");
}

async function readLists() {
  try {
    const answer = await call("GET", "/api/lists");
    if (answer.status === 200) { lists = answer.data; store.set("lists", lists); }
  } catch (e) {
    if (!lists) return;
    say(T.offline);
  }
  fillLists();
}

function chooseLedger(name) {
  ledger = name;
  for (const tab of document.querySelectorAll(".tab")) tab.classList.toggle("on", tab.dataset.ledger === name);
  fillLists();
  suggestNotes();
}

function press(key) {
  if (key === "back") amount = amount.slice(0, -1);
  else if (key === ".") { if (!amount.includes(".")) amount = (amount || "0") + "."; }
  else if (!/\.\d\d$/.test(amount) && amount.replace(".", "").length < 12) amount = amount === "0" ? key : amount + key;
  $("amount").textContent = amount || "0";
}

let noteTimer = 0;
function suggestNotes() {
  clearTimeout(noteTimer);
  noteTimer = setTimeout(async () => {
    const query = new URLSearchParams({ ledger, item: $("item").value || "", typed: $("note").value });
    try {
      const answer = await call("GET", "/api/notes?" + query);
      if (answer.status === 200) $("notes").replaceChildren(...answer.data.notes.map((n) => new Option(n)));
    } catch (e) { /* no suggestions while out of reach */ }
  }, 250);
}

function record() {
  const entry = { id: newId(), ledger, date: $("date").value || today(), person: $("person").value, item: $("item").value,
                  amount: amount.replace(/\.$/, ""), note: $("note").value.trim() };
  if (!entry.person) { say(T.noPerson, "bad"); return; }
  if (!entry.item) { say(T.noItem, "bad"); return; }
  if (!entry.amount || Number(entry.amount) <= 0) { say(T.noAmount, "bad"); return; }
  // Kept first: a reload or a lost answer from here on never loses nor doubles it.
  const queue = store.get("queue", []);
  queue.push(entry);
  store.set("queue", queue);
  store.set("person", entry.person);
  amount = "";
  $("amount").textContent = "0";
  $("note").value = "";
  showRecent();
  flush(entry.id);
}

// Sends what waits, oldest first. A refused entry leaves the queue with its reason; one that
// could not be sent stays, and the rest wait behind it.
async function flush(justMade) {
  if (sending) return;
  sending = true;
  try {
    for (;;) {
      const queue = store.get("queue", []);
      if (queue.length === 0) break;
      const entry = queue[0];
      let answer;
      try { answer = await call("POST", "/api/entries", entry); } catch (e) { answer = null; }
      if (!answer || answer.status >= 500 || answer.status === 429 || answer.status === 401) {
        if (entry.id === justMade || queue.some((e) => e.id === justMade)) say(T.kept + entry.item + " " + entry.amount, "bad");
        break;
      }
      const rest = store.get("queue", []).filter((e) => e.id !== entry.id);
      store.set("queue", rest);
      if (answer.status === 200 || answer.status === 201) {
        say(T.sent + entry.item + " " + entry.amount, "good");
      } else {
        const refusedList = store.get("refused", []);
        refusedList.unshift({ ...entry, error: answer.data.error || String(answer.status) });
        store.set("refused", refusedList.slice(0, 5));
        say(T.refused + (answer.data.error || answer.status), "bad");
      }
    }
  } finally {
    sending = false;
    showQueue();
    await showRecent();
  }
}

function showQueue() {
  const n = store.get("queue", []).length;
  $("queue").textContent = n ? T.queued.replace("{n}", n) : "";
}

function entryLine(entry, state) {
  const li = document.createElement("li");
  li.className = state;
  li.dataset.id = entry.id;
  const what = document.createElement("span");
  what.className = "what";
  what.textContent = entry.date.slice(5) + " " + (entry.ledger === "income" ? T.income : T.payout) + " " + entry.item +
                     (entry.note ? " · " + entry.note : "") + (entry.error ? " — " + entry.error : "");
  const sum = document.createElement("span");
  sum.className = "sum";
  sum.textContent = entry.amount;
  li.append(what, sum);
  if (state === "waiting") {
    const mark = document.createElement("span");
    mark.className = "mark";
    mark.textContent = T.waiting;
    li.append(mark);
  }
  return li;
}

async function showRecent() {
  let stored = store.get("recent", []);
  try {
    const answer = await call("GET", "/api/entries");
    if (answer.status === 200) { stored = answer.data.entries; store.set("recent", stored); }
  } catch (e) { /* the last ones read */ }
  const lines = [];
  for (const e of store.get("queue", []).slice().reverse()) lines.push(entryLine(e, "waiting"));
  for (const e of store.get("refused", [])) lines.push(entryLine(e, "refused"));
  for (const e of stored) {
    const li = entryLine(e, e.undone ? "undone" : "stored");
    if (!e.undone && e.deletableFor > 0) {
      const button = document.createElement("button");
      button.textContent = T.del;
      button.addEventListener("click", () => remove(e.id));
      li.append(button);
    }
    lines.push(li);
  }
  $("recent").replaceChildren(...lines.slice(0, 20));
  $("recent-box").hidden = lines.length === 0;
  showQueue();
}

async function remove(id) {
  try {
    const answer = await call("DELETE", "/api/entries/" + encodeURIComponent(id));
    say(answer.status === 200 ? T.deleted : T.refused + (answer.data.error || answer.status), answer.status === 200 ? "good" : "bad");
  } catch (e) { say(T.kept.replace(/[:：]\s*$/, ""), "bad"); }
  await showRecent();
}

async function showLedger() {
  $("pairing").hidden = true;
  $("ledger").hidden = false;
  if (!$("date").value) $("date").value = today();
  await readLists();
  chooseLedger(ledger);
  await showRecent();
  flush();
}

function start() {
  for (const el of document.querySelectorAll("[data-text]")) el.textContent = T[el.dataset.text];
  document.title = lang === "en" ? "Kestrava phone entry" : "Kestrava 手机记账";
  // The pairing code comes after '#': it is never sent in a request line.
  const match = location.hash.match(/pair=([A-Za-z0-9]+)/);
  if (match) { sessionStorage.setItem("kestrava.code", match[1]); history.replaceState(null, "", location.pathname); }
  $("pair").addEventListener("click", pair);
  $("save").addEventListener("click", record);
  for (const tab of document.querySelectorAll(".tab")) tab.addEventListener("click", () => chooseLedger(tab.dataset.ledger));
  for (const key of document.querySelectorAll("#keypad button")) key.addEventListener("click", () => press(key.dataset.key));
  $("item").addEventListener("change", suggestNotes);
  $("note").addEventListener("input", suggestNotes);
  window.addEventListener("online", () => flush());
  setInterval(() => { if (store.get("queue", []).length) flush(); }, 2000);
  if (store.get("token", "") && !match) showLedger(); else showPairing();
}

start();
