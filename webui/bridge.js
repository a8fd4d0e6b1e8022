// The page's controller: keeps the page's copy of the synthesizer's settings and pattern, wires the panel's
// controls, sends the page events to the editor and adopts the editor's "state" pushes and notifications.
(function () {
    "use strict";

    // ---- Model -------------------------------------------------------------------------------------------------

    const styleKeys = ["mixed", "classic", "hard", "hypnotic", "rave", "dark"];
    const knobIds = ["cutoff", "resonance", "envelope", "decay", "accent", "glide", "drive", "output"];
    const effectIds = ["distortion", "delay", "reverb"];
    // Shown in percent on the page, sent and pushed as 0..1.
    const percentKnobs = new Set(["resonance", "envelope", "accent"]);
    // The values at which the panel artwork paints each knob cap.
    const artworkValues = {
        cutoff: 420,
        resonance: 72,
        envelope: 62,
        decay: 280,
        accent: 72,
        glide: 85,
        drive: 8,
        output: -6,
    };
    // Written as escapes, so the texts survive a view that decodes the script in another character set.
    const sharp = "\u266f";
    const noteNames = ["C", `C${sharp}`, "D", `D${sharp}`, "E", "F", `F${sharp}`, "G", `G${sharp}`, "A", `A${sharp}`, "B"];
    const restName = "\u2014";
    const separator = " \u00b7 ";
    const minusSign = "\u2212";
    const keyMap = new Map([
        ["a", 48], ["w", 49], ["s", 50], ["e", 51], ["d", 52], ["f", 53], ["t", 54],
        ["g", 55], ["y", 56], ["h", 57], ["u", 58], ["j", 59], ["k", 60],
    ]);

    const echoTolerance = 0.002;
    const echoHoldMs = 1500;
    const toastMs = 2600;
    const previewNote = 48;
    const previewMs = 420;

    function emptyStep() {
        return { note: -1, velocity: 0.8, gate: 0.78, accent: false, slide: false };
    }

    function clamp(value, minimum, maximum) {
        return Math.min(maximum, Math.max(minimum, value));
    }

    function isObject(value) {
        return value !== null && typeof value === "object" && !Array.isArray(value);
    }

    const state = {
        sample: 7,
        octaveIndex: 0,
        patternLength: 16,
        patternStyle: 3,
        pattern: Array.from({ length: 32 }, emptyStep),
        revision: -1,
        playing: false,
        currentStep: -1,
        peak: 0,
        currentPreset: -1,
        scaleLabel: "",
        rootNote: 48,
    };

    const pendingParameters = new Map();
    const activeDrags = new Set();
    const soundPresets = ZarnixHtmlReference.presetProfiles;
    const patternHistory = new Set();
    let patternSignature = "";
    let scopeSamples = new Array(1024).fill(0);
    let backend = null;
    let toastTimer = 0;
    let midiWasDragged = false;
    const down = new Set();

    const byId = (id) => document.getElementById(id);
    const knobs = Object.fromEntries(knobIds.map((id) => [id, byId(id)]));
    const sampleButtons = Array.from(document.querySelectorAll("#sampleBank .sample-button"));
    const octaveSegments = Array.from(document.querySelectorAll("#octave .segment"));
    const effectButtons = Array.from(document.querySelectorAll(".fx-button"));
    const lengthButtons = Array.from(document.querySelectorAll("#patternLength button[data-length]"));
    const styleSelect = byId("patternStyle");
    const presetStatus = byId("presetStatus");
    const generateButton = byId("generatePattern");
    const stopButton = byId("stopPattern");
    const raveScreen = byId("raveScreen");
    const grid = byId("patternGrid");
    const patternStatus = byId("patternStatus");
    const toast = byId("toast");
    const keyboard = byId("keyboard");
    const keysByNote = new Map();

    // ---- Events to the editor ------------------------------------------------------------------------------------

    function emit(eventId, payload = {}) {
        if (eventId === "parameter")
            pendingParameters.set(payload.id, { value: payload.value, at: performance.now() });

        if (backend)
            backend.emitEvent(eventId, payload);
    }

    function showToast(message, error = false) {
        toast.textContent = message === undefined || message === null ? "" : String(message);
        toast.classList.toggle("error", error === true);
        toast.classList.add("visible");
        clearTimeout(toastTimer);
        toastTimer = setTimeout(() => toast.classList.remove("visible"), toastMs);
    }

    function markLocalEdit() {
        state.currentPreset = -1;
        presetStatus.textContent = "Manual";
    }

    // ---- Knobs ---------------------------------------------------------------------------------------------------

    function parameterToNative(id, value) {
        return percentKnobs.has(id) ? value / 100 : value;
    }

    function nativeToParameter(id, value) {
        return percentKnobs.has(id) ? value * 100 : value;
    }

    function valueNormalised(input, value = input.value) {
        const minimum = Number(input.min);
        const maximum = Number(input.max);
        return (Number(value) - minimum) / (maximum - minimum);
    }

    function valueFromNormalised(input, normalised) {
        const minimum = Number(input.min);
        const maximum = Number(input.max);
        return minimum + (maximum - minimum) * normalised;
    }

    function knobAngle(input, value) {
        return -135 + 270 * clamp(valueNormalised(input, value), 0, 1);
    }

    function formattedValue(id, value) {
        const number = Number(value);

        switch (id) {
            case "cutoff":
                if (number < 1000)
                    return `${Math.round(number)} Hz`;
                return `${(number / 1000).toFixed(number < 10000 ? 1 : 0)} kHz`;
            case "resonance":
            case "envelope":
            case "accent":
                return `${Math.round(number)}%`;
            case "decay":
            case "glide":
                return `${Math.round(number)} ms`;
            case "drive":
                return `${number.toFixed(1)} dB`;
            case "output": {
                const sign = number > 0 ? "+" : number < 0 ? minusSign : "";
                return `${sign}${Math.abs(number).toFixed(1)} dB`;
            }
            default:
                return String(value);
        }
    }

    // The state arrives thirty times a second and mostly repeats itself; writing a value the page already shows
    // would still make the browser restyle, so only what differs is written.
    function setText(element, text) {
        if (element.textContent !== text)
            element.textContent = text;
    }

    function setAttributeValue(element, name, value) {
        if (element.getAttribute(name) !== value)
            element.setAttribute(name, value);
    }

    function updateKnobVisual(input) {
        const body = input.closest(".knob-body");
        const angle = `${knobAngle(input, input.value)}deg`;
        if (body.style.getPropertyValue("--angle") !== angle)
            body.style.setProperty("--angle", angle);
        const readout = input.closest(".knob").querySelector("output");
        if (readout)
            setText(readout, formattedValue(input.id, input.value));
    }

    function sendKnob(input) {
        emit("parameter", { id: input.id, value: parameterToNative(input.id, Number(input.value)) });
    }

    function changedByUser(input) {
        updateKnobVisual(input);
        sendKnob(input);
        markLocalEdit();
    }

    function setupKnob(input) {
        const body = input.closest(".knob-body");
        body.style.setProperty("--rest-angle", `${knobAngle(input, artworkValues[input.id])}deg`);
        updateKnobVisual(input);

        input.addEventListener("input", () => changedByUser(input));

        let drag = null;

        body.addEventListener("pointerdown", (event) => {
            if (event.button !== 0 || drag !== null)
                return;

            // Without this the invisible slider jumps to the pressed position.
            event.preventDefault();
            input.focus({ preventScroll: true });
            activeDrags.add(input.id);
            emit("gesture", { id: input.id, active: true });
            drag = { pointerId: event.pointerId, x: event.clientX, y: event.clientY, start: valueNormalised(input) };
            body.setPointerCapture(event.pointerId);
        });

        body.addEventListener("pointermove", (event) => {
            if (drag === null || event.pointerId !== drag.pointerId)
                return;

            // Measured from the press, so Shift rescales the whole travel.
            const travel = drag.y - event.clientY + 0.3 * (event.clientX - drag.x);
            const normalised = clamp(drag.start + travel / (event.shiftKey ? 1800 : 180), 0, 1);
            const step = Number(input.step) || 1;
            input.value = String(Math.round(valueFromNormalised(input, normalised) / step) * step);
            changedByUser(input);
        });

        const endDrag = (event) => {
            if (drag === null || event.pointerId !== drag.pointerId)
                return;

            drag = null;
            activeDrags.delete(input.id);
            emit("gesture", { id: input.id, active: false });
        };

        body.addEventListener("pointerup", endDrag);
        body.addEventListener("pointercancel", endDrag);
        body.addEventListener("lostpointercapture", endDrag);

        body.addEventListener(
            "wheel",
            (event) => {
                event.preventDefault();
                const delta = (event.deltaY < 0 ? 1 : -1) / (event.shiftKey ? 1000 : 100);
                // The range input keeps the value on its step grid.
                input.value = String(valueFromNormalised(input, clamp(valueNormalised(input) + delta, 0, 1)));
                changedByUser(input);
            },
            { passive: false });

        body.addEventListener("dblclick", () => {
            input.value = input.dataset.default;
            changedByUser(input);
        });
    }

    // ---- Switches, sample bank, octave, style --------------------------------------------------------------------

    function setEffect(id, enabled, send = true) {
        const button = effectButtons.find((candidate) => candidate.dataset.effect === id);
        if (!button)
            return;

        setAttributeValue(button, "aria-pressed", enabled ? "true" : "false");
        if (send)
            emit("parameter", { id, value: enabled ? 1 : 0 });
    }

    function pressOnly(buttons, chosen) {
        for (const button of buttons)
            setAttributeValue(button, "aria-pressed", button === chosen ? "true" : "false");
    }

    function showSample() {
        pressOnly(sampleButtons, sampleButtons.find((button) => Number(button.dataset.sample) === state.sample));
    }

    function showOctave() {
        pressOnly(octaveSegments, octaveSegments.find((button) => Number(button.dataset.index) === state.octaveIndex));
    }

    function showLength() {
        pressOnly(lengthButtons, lengthButtons.find((button) => Number(button.dataset.length) === state.patternLength));
    }

    function selectSample(button) {
        state.sample = Number(button.dataset.sample);
        showSample();
        emit("parameter", { id: "sample", value: state.sample });
        emit("note", { note: previewNote, velocity: 0.86, on: true });
        setTimeout(() => emit("note", { note: previewNote, velocity: 0, on: false }), previewMs);
        markLocalEdit();
    }

    function selectOctave(segment) {
        state.octaveIndex = Number(segment.dataset.index);
        showOctave();
        emit("parameter", { id: "octave", value: state.octaveIndex });
        markLocalEdit();
    }

    function selectStyle() {
        state.patternStyle = styleKeys.indexOf(styleSelect.value);
        emit("parameter", { id: "patternStyle", value: state.patternStyle });
        markLocalEdit();
    }

    // ---- Sound presets -------------------------------------------------------------------------------------------

    function drawPresetValue(id, range) {
        const low = Number(range[0]);
        const high = Number(range[1]);
        const drawn = low + Math.random() * (high - low);
        return id === "drive" || id === "output" ? Math.round(drawn * 10) / 10 : Math.round(drawn);
    }

    function applyPreset(index) {
        const count = soundPresets.length;
        if (count === 0)
            return;

        state.currentPreset = ((index % count) + count) % count;
        const preset = soundPresets[state.currentPreset];
        presetStatus.textContent = preset.name;

        for (const id of knobIds) {
            const input = knobs[id];
            input.value = String(drawPresetValue(id, preset[id]));
            updateKnobVisual(input);
            sendKnob(input);
        }

        for (const id of effectIds)
            setEffect(id, preset.effects[id] === true);
    }

    function shufflePreset() {
        // One preset has no other to shuffle to.
        if (soundPresets.length < 2 && state.currentPreset >= 0)
            return;

        let index;
        do
            index = Math.floor(Math.random() * soundPresets.length);
        while (index === state.currentPreset);
        applyPreset(index);
    }

    // ---- Adopting the editor's pushes ----------------------------------------------------------------------------

    function finiteOrNull(value) {
        const number = typeof value === "number" ? value : Number.NaN;
        return Number.isFinite(number) ? number : null;
    }

    function stepFromPush(entry) {
        if (!isObject(entry))
            return emptyStep();

        const number = (value, fallback) => (Number.isFinite(Number(value)) ? Number(value) : fallback);
        return {
            note: number(entry.note, -1),
            velocity: number(entry.velocity, 0.8),
            gate: number(entry.gate, 0.78),
            accent: Boolean(entry.accent),
            slide: Boolean(entry.slide),
        };
    }

    function dropStaleEchoes(pushed) {
        const now = performance.now();

        for (const [id, pending] of pendingParameters) {
            if (activeDrags.has(id)) {
                delete pushed[id];
            } else if (Math.abs(Number(pushed[id]) - pending.value) < echoTolerance) {
                pendingParameters.delete(id);
            } else if (now - pending.at < echoHoldMs) {
                delete pushed[id];
            } else {
                pendingParameters.delete(id);
            }
        }

        // A knob held by the pointer follows only the pointer, also before its first move.
        for (const id of activeDrags)
            delete pushed[id];
    }

    function applyNativeState(next) {
        if (!isObject(next))
            return;

        const pushed = Object.assign({}, isObject(next.parameters) ? next.parameters : {});
        dropStaleEchoes(pushed);

        const pushedValue = (id) => (Object.hasOwn(pushed, id) ? finiteOrNull(pushed[id]) : null);

        for (const id of knobIds) {
            const value = pushedValue(id);
            if (value !== null) {
                knobs[id].value = String(nativeToParameter(id, value));
                updateKnobVisual(knobs[id]);
            }
        }

        const sample = pushedValue("sample");
        if (sample !== null) {
            state.sample = clamp(Math.round(sample), 0, 19);
            showSample();
        }

        const octave = pushedValue("octave");
        if (octave !== null) {
            state.octaveIndex = clamp(Math.round(octave), 0, 2);
            showOctave();
        }

        const style = pushedValue("patternStyle");
        if (style !== null) {
            state.patternStyle = clamp(Math.round(style), 0, 5);
            styleSelect.value = styleKeys[state.patternStyle];
        }

        for (const id of effectIds) {
            const value = pushedValue(id);
            if (value !== null)
                setEffect(id, value >= 0.5, false);
        }

        const revision = finiteOrNull(next.patternRevision);
        if (Array.isArray(next.pattern) && revision !== null && revision !== state.revision) {
            state.revision = revision;
            state.patternLength = Number(next.patternLength) <= 16 ? 16 : 32;
            state.pattern = Array.from({ length: 32 }, (_, i) => stepFromPush(next.pattern[i]));
            showLength();
        }

        const length = pushedValue("patternLength");
        if (length !== null) {
            state.patternLength = length < 0.5 ? 16 : 32;
            showLength();
        }

        state.playing = next.playing === true;
        const currentStep = finiteOrNull(next.currentStep);
        if (currentStep !== null)
            state.currentStep = currentStep;
        state.peak = Math.max(state.peak * 0.82, finiteOrNull(next.peak) ?? 0);
        if (Array.isArray(next.scope) && next.scope.length > 0)
            scopeSamples = next.scope;

        generateButton.classList.toggle("playing", state.playing);
        raveScreen.classList.toggle("playing", state.playing || state.peak > 0.006);
        raveScreen.classList.toggle("meter-hot", state.peak > 0.52);
        stopButton.disabled = !state.playing;

        renderPattern();
    }

    // ---- Pattern grid, length, generation, transport -------------------------------------------------------------

    function midiNoteName(note) {
        if (note < 0)
            return restName;
        return `${noteNames[note % 12]}${Math.floor(note / 12)}`;
    }

    function stepTitle(step, index) {
        if (step.note < 0)
            return `Step ${index + 1}: rest`;
        return `Step ${index + 1}: ${midiNoteName(step.note)}${step.accent ? ", accent" : ""}${step.slide ? ", slide" : ""}`;
    }

    function createStepButton(index) {
        const button = document.createElement("button");
        button.type = "button";
        button.dataset.index = String(index);
        const number = document.createElement("span");
        number.textContent = String(index + 1);
        button.append(number, document.createElement("strong"));
        return button;
    }

    // The 32 buttons are made once and updated in place: replacing them while the sequencer moves would
    // swallow clicks whose press and release land on different elements.
    const stepButtons = Array.from({ length: 32 }, (_, i) => createStepButton(i));

    function showStep(button, step, index) {
        const inactive = index >= state.patternLength;
        const classes = ["pattern-step"];
        if (step.note < 0)
            classes.push("rest");
        if (step.accent === true)
            classes.push("accent");
        if (step.slide === true)
            classes.push("slide");
        if (inactive)
            classes.push("inactive");
        if (state.playing && index === state.currentStep)
            classes.push("current");
        const className = classes.join(" ");
        if (button.className !== className)
            button.className = className;
        if (button.disabled !== inactive)
            button.disabled = inactive;
        const title = stepTitle(step, index);
        if (button.title !== title)
            button.title = title;
        setText(button.querySelector("strong"), midiNoteName(step.note));
    }

    function renderPattern() {
        const signature = JSON.stringify([
            state.pattern, state.patternLength, state.currentStep, state.playing, state.scaleLabel,
        ]);
        if (signature === patternSignature)
            return;

        patternSignature = signature;
        stepButtons.forEach((button, i) => showStep(button, state.pattern[i], i));
        if (grid.childElementCount !== stepButtons.length)
            grid.replaceChildren(...stepButtons);

        const label = state.scaleLabel === "" ? "" : `${state.scaleLabel}${separator}`;
        setText(patternStatus, `${state.playing ? "Playing" : "Stopped"}${separator}${label}${state.patternLength} steps`);
    }

    function sendPattern() {
        emit("pattern", { length: state.patternLength, steps: state.pattern });
    }

    function stepButtonOf(event) {
        const button = event.target instanceof Element ? event.target.closest(".pattern-step") : null;
        if (!button || button.disabled || !grid.contains(button))
            return null;
        return button;
    }

    function editStep(event) {
        const button = stepButtonOf(event);
        if (!button)
            return;

        const index = Number(button.dataset.index);
        const step = state.pattern[index];
        const isNote = step.note >= 0;

        // Many Linux desktops take Alt+click for moving windows, so Ctrl+click sets a slide as well.
        if (event.shiftKey && isNote)
            step.accent = !step.accent;
        else if ((event.altKey || event.ctrlKey) && isNote)
            step.slide = !step.slide;
        else if (isNote)
            state.pattern[index] = emptyStep();
        else
            state.pattern[index] = {
                note: state.rootNote, velocity: 0.78, gate: 0.78, accent: index % 4 === 0, slide: false,
            };

        renderPattern();
        sendPattern();
    }

    function wheelStep(event) {
        const button = stepButtonOf(event);
        if (!button)
            return;

        const step = state.pattern[Number(button.dataset.index)];
        if (step.note < 0)
            return;

        event.preventDefault();
        step.note = clamp(step.note + (event.deltaY < 0 ? 1 : -1), 0, 127);
        renderPattern();
        sendPattern();
    }

    function selectLength(button) {
        state.patternLength = Number(button.dataset.length) === 32 ? 32 : 16;
        showLength();
        emit("parameter", { id: "patternLength", value: state.patternLength === 32 ? 1 : 0 });
        renderPattern();
        sendPattern();
    }

    function generatePattern() {
        const generated = ZarnixHtmlReference.generate(styleSelect.value, state.patternLength, patternHistory);
        const steps = generated.steps;
        const noteOf = (step) => (step && step.note !== null && step.note !== undefined ? step.note : -1);

        // The generator marks the step that slides out; the pattern marks the step that is reached legato.
        state.pattern = Array.from({ length: 32 }, (_, i) => {
            const step = steps[i] || {};
            const note = noteOf(step);
            return {
                note,
                velocity: step.accent ? 1 : 0.64,
                gate: 0.79,
                accent: step.accent === true,
                slide: i > 0 && steps[i - 1] !== undefined && steps[i - 1].slide === true && note >= 0,
            };
        });

        state.scaleLabel = generated.name;
        state.rootNote = noteOf(steps[0]) >= 0 ? noteOf(steps[0]) : 48;
        state.currentStep = -1;
        renderPattern();
        sendPattern();
    }

    function setPlaying(playing, restart = false) {
        state.playing = playing;
        if (!playing)
            state.currentStep = -1;

        generateButton.classList.toggle("playing", playing);
        raveScreen.classList.toggle("playing", playing);
        stopButton.disabled = !playing;
        emit("transport", { playing, restart });
        renderPattern();
    }

    // ---- MIDI area and file drops ----------------------------------------------------------------------------------

    function wireMidiArea() {
        const midi = byId("midiDrop");

        const rearm = (event) => {
            if (event.button === 0)
                midiWasDragged = false;
        };
        midi.addEventListener("pointerdown", rearm);
        // After the editor's drag out of the window the view never saw that press end, so its next press comes
        // as a mouse event without a pointer event; it must still re-arm the click.
        midi.addEventListener("mousedown", rearm);

        midi.addEventListener("dragstart", (event) => {
            midiWasDragged = true;
            event.dataTransfer.setData("text/plain", "Zarnix MIDI");
            event.dataTransfer.effectAllowed = "copy";
            emit("midiDrag", {});
            // The editor drags the exported file out of the window itself.
            event.preventDefault();
        });

        midi.addEventListener("click", (event) => {
            event.preventDefault();
            // Cancelling the page's drag can produce a click; a click from the keyboard (detail 0) always saves.
            if (event.detail !== 0 && midiWasDragged)
                return;
            emit("midiSave", {});
        });

        const carriesFiles = (event) =>
            event.dataTransfer !== null && Array.from(event.dataTransfer.types).includes("Files");

        window.addEventListener("dragover", (event) => {
            if (!carriesFiles(event))
                return;
            event.preventDefault();
            event.dataTransfer.dropEffect = "none";
        });

        window.addEventListener("drop", (event) => {
            if (carriesFiles(event))
                event.preventDefault();
        });
    }

    // ---- The browser's own menu ------------------------------------------------------------------------------------

    // The browser's context menu (a right-click, a Ctrl+click where that is the secondary click, the Menu key,
    // Shift+F10) offers Back and Reload, which would take the panel away; no control of the panel has a menu of its
    // own.
    function refuseBrowserMenu() {
        window.addEventListener("contextmenu", (event) => event.preventDefault());
    }

    // ---- Piano panel and keyboard ----------------------------------------------------------------------------------

    function wirePianoPanel() {
        const panel = byId("pianoPanel");
        const toggle = byId("togglePiano");

        toggle.addEventListener("click", () => {
            panel.hidden = false;
            toggle.setAttribute("aria-expanded", "true");
        });

        byId("closePiano").addEventListener("click", () => {
            panel.hidden = true;
            toggle.setAttribute("aria-expanded", "false");
        });
    }

    function buildKeyboard() {
        for (let note = 48; note <= 72; ++note) {
            const key = document.createElement("button");
            key.type = "button";
            key.className = `key ${[1, 3, 6, 8, 10].includes(note % 12) ? "black" : "white"}`;
            key.dataset.note = String(note);
            const label = document.createElement("span");
            label.className = "key-label";
            label.textContent = midiNoteName(note);
            key.append(label);
            keyboard.append(key);
            keysByNote.set(note, key);
        }

        function noteOn(key, velocity = 0.84) {
            if (!key || key.classList.contains("active"))
                return;
            key.classList.add("active");
            emit("note", { note: Number(key.dataset.note), velocity, on: true });
        }

        function noteOff(key) {
            if (!key || !key.classList.contains("active"))
                return;
            key.classList.remove("active");
            emit("note", { note: Number(key.dataset.note), velocity: 0, on: false });
        }

        const keyOf = (event) => (event.target instanceof Element ? event.target.closest(".key") : null);

        keyboard.addEventListener("pointerdown", (event) => {
            const key = keyOf(event);
            if (!key)
                return;

            // Captured, the release reaches this key wherever the pointer goes, and no other key sounds.
            key.setPointerCapture(event.pointerId);
            const box = key.getBoundingClientRect();
            const height = Math.max(1, box.height);
            noteOn(key, clamp(1 - (0.45 * (event.clientY - box.top)) / height, 0.55, 1));
        });

        const release = (event) => noteOff(keyOf(event));
        keyboard.addEventListener("pointerup", release);
        keyboard.addEventListener("pointercancel", release);

        window.addEventListener("keydown", (event) => {
            if (event.repeat)
                return;

            const note = keyMap.get(String(event.key).toLowerCase());
            if (note === undefined)
                return;

            const focused = document.activeElement;
            if (focused && focused.tagName === "SELECT")
                return;

            down.add(note);
            noteOn(keysByNote.get(note), 0.84);
        });

        window.addEventListener("keyup", (event) => {
            const note = keyMap.get(String(event.key).toLowerCase());
            if (note === undefined || !down.has(note))
                return;

            down.delete(note);
            noteOff(keysByNote.get(note));
        });

        // A window that loses focus never sees the key-ups of the keys still held.
        window.addEventListener("blur", () => {
            for (const note of down)
                noteOff(keysByNote.get(note));
            down.clear();
        });
    }

    // ---- Oscilloscope ----------------------------------------------------------------------------------------------

    function startScope() {
        const canvas = byId("scope");
        const context = canvas.getContext("2d");

        function drawFrame() {
            const width = canvas.width;
            const height = canvas.height;
            context.clearRect(0, 0, width, height);

            if (state.playing || state.peak > 0.02) {
                const count = scopeSamples.length;
                context.beginPath();
                context.strokeStyle = "#f5cf36";
                context.lineWidth = 2;
                context.shadowColor = "#f5cf36";
                context.shadowBlur = 7;

                for (let x = 0; x <= width; ++x) {
                    const sample = Number(scopeSamples[Math.min(count - 1, Math.floor((x / width) * count))]) || 0;
                    const y = height * (0.5 + clamp(sample, -1, 1) * 0.49);
                    if (x === 0)
                        context.moveTo(x, y);
                    else
                        context.lineTo(x, y);
                }

                context.stroke();
            }

            state.peak *= 0.94;
            requestAnimationFrame(drawFrame);
        }

        requestAnimationFrame(drawFrame);
    }

    // ---- Wiring and start-up ---------------------------------------------------------------------------------------

    function wireControls() {
        for (const id of knobIds)
            setupKnob(knobs[id]);

        for (const button of sampleButtons)
            button.addEventListener("click", () => selectSample(button));

        for (const segment of octaveSegments)
            segment.addEventListener("click", () => selectOctave(segment));

        styleSelect.addEventListener("change", selectStyle);

        for (const button of effectButtons)
            button.addEventListener("click", () => {
                setEffect(button.dataset.effect, button.getAttribute("aria-pressed") !== "true");
                markLocalEdit();
            });

        for (const button of lengthButtons)
            button.addEventListener("click", () => selectLength(button));

        generateButton.addEventListener("click", () => {
            generatePattern();
            setPlaying(true, true);
        });
        stopButton.addEventListener("click", () => setPlaying(false));

        byId("presetPrevious").addEventListener("click", () =>
            applyPreset(state.currentPreset < 0 ? soundPresets.length - 1 : state.currentPreset - 1));
        byId("presetNext").addEventListener("click", () => applyPreset(state.currentPreset + 1));
        byId("randomPreset").addEventListener("click", shufflePreset);

        grid.addEventListener("click", editStep);
        grid.addEventListener("wheel", wheelStep, { passive: false });
        wireMidiArea();
        wirePianoPanel();
        refuseBrowserMenu();
    }

    function connectBackend() {
        const juce = window.__JUCE__;
        backend = juce && juce.backend ? juce.backend : null;

        if (!backend) {
            showToast("Browser preview: native audio bridge is not connected");
            return;
        }

        backend.addEventListener("state", applyNativeState);
        backend.addEventListener("notification", (payload) => {
            if (isObject(payload))
                showToast(payload.message, payload.error);
        });
        emit("ready", {});
    }

    wireControls();
    buildKeyboard();
    renderPattern();
    startScope();
    connectBackend();
})();
