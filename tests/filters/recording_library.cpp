/*
 * Serves every filter entry point under the filter library's name, each through one Recorder::call
 * built from the real function's type. Each call appends a RecordedCall to the shared list: its
 * arguments tagged with their C++ type, the mouse pointer, and the window's live label and slider.
 * It also stores the label and slider last painted, which the PaintWatch event filter collects.
 * After that it runs a one-shot hook once. install clears all of this state and must run while the
 * application exists.
 */
#include "filters/recording_library.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QCoreApplication>
#include <QEvent>

#include "filterlib/fx.h"
#include "filterlib/registry.h"
#include "filters/filter_lib_window.h"
#include "platform/sys/libraries.h"
#include "platform/ui/forms.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace filterstest {

namespace {

struct Painted {
    std::string label;
    int slider = 0;
};
// Written only by PaintWatch and copied into each record as paintedLabel and paintedSlider.
Painted g_painted;
std::function<void()> g_duringNextCall;

// Notes what the Filters window's label and slider show each time they are painted.
class PaintWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Always returns false, so the paint goes on as normal; only the two watched widgets of a
        // loaded window are noted.
        if (event->type() != QEvent::Paint || !ui::isLoaded<FilterLibFrm>()) return false;
        const FilterLibFrm& window = ui::forms<FilterLibFrm>();
        if (watched == window.LabelCrtEffect) g_painted.label = window.LabelCrtEffect->text().toStdString();
        if (watched == window.HScroll1) g_painted.slider = window.HScroll1->sliderPosition();
        return false;
    }
};
// Made once the application runs, and kept.
PaintWatch& paintWatch() {
    // A single object, so that install and restoreRealLibrary add and remove the same filter.
    static PaintWatch* watch = new PaintWatch;
    return *watch;
}

// A name as a template argument, so that two functions of one type record apart.
template <size_t N>
struct Name {
    char text[N];
    // N counts the closing null of the literal, so text stays a C string. Because the name is part
    // of the type, two entry points with one signature still get separate call functions.
    constexpr Name(const char (&name)[N]) { std::copy_n(name, N, text); }
};

Argument argumentOf(int32_t v) { return {Kind::Int32, double(v)}; }
Argument argumentOf(int16_t v) { return {Kind::Int16, double(v)}; }
Argument argumentOf(uint8_t v) { return {Kind::Byte, double(v)}; }
Argument argumentOf(float v) { return {Kind::Float, double(v)}; }
Argument argumentOf(double v) { return {Kind::Double, v}; }
// Every value is widened to double; the Kind keeps the type it came in.
Argument argumentOf(uint32_t v) { return {Kind::UInt32, double(v)}; }

template <class Function, Name name>
struct Recorder;

template <class... Arguments, Name name>
struct Recorder<void (*)(Arguments...), name> {
    static void call(Arguments... arguments) {
        // The label and slider start empty and are filled below only when the window is loaded.
        RecordedCall call{name.text, {argumentOf(arguments)...}, {}, 0, ui::Screen::MousePointer(),
                          g_painted.label, g_painted.slider};
        // Every entry point's last parameter is dropped from the record.
        call.arguments.pop_back();  // FxResult
        if (ui::isLoaded<FilterLibFrm>()) {
            const FilterLibFrm& window = ui::forms<FilterLibFrm>();
            // The live caption and value, which may differ from what was last painted.
            call.label = window.LabelCrtEffect->Caption().toStdString();
            call.slider = window.HScroll1->Value();
        }
        RecordingLibrary::calls().push_back(std::move(call));
        // The exchange empties the hook before it runs, so work that calls the library again does
        // not run it a second time. A hook set by that work waits for the next call.
        if (auto work = std::exchange(g_duringNextCall, nullptr)) work();
    }
};

#define QM_RECORD(fn) \
    std::pair<std::string, void*> { #fn, reinterpret_cast<void*>(&Recorder<decltype(&filterlib::fn), #fn>::call) }

const std::map<std::string, void*>& entryPoints() {
    static const std::map<std::string, void*> table = {
        QM_RECORD(FxBrightness),
        QM_RECORD(FxContrast),
        QM_RECORD(FxGamma),
        QM_RECORD(FxGrayScale),
        QM_RECORD(FxInvert),
        QM_RECORD(FxReduceColors),
        QM_RECORD(FxReduceTo8Colors),
        QM_RECORD(FxWebColors),
        QM_RECORD(FxStamp),
        QM_RECORD(FxSepia),
        QM_RECORD(FxSolarize),
        QM_RECORD(FxSaturation),
        QM_RECORD(FxHue),
        QM_RECORD(FxColorBalance),
        QM_RECORD(FxMediumTones),
        QM_RECORD(FxTone),
        QM_RECORD(FxAmbientLight),
        QM_RECORD(FxBackDropRemoval),
        QM_RECORD(FxSharpening),
        QM_RECORD(FxAntiAlias),
        QM_RECORD(FxBlur),
        QM_RECORD(FxSoftenerBlur),
        QM_RECORD(FxSmartBlur),
        QM_RECORD(FxAdvancedBlur),
        QM_RECORD(FxMotionBlur),
        QM_RECORD(FxFarBlur),
        QM_RECORD(FxRadialBlur),
        QM_RECORD(FxZoomBlur),
        QM_RECORD(FxUnsharpMask),
        QM_RECORD(FxEmboss),
        QM_RECORD(FxRelief),
        QM_RECORD(FxFindEdges),
        QM_RECORD(FxDetectBorders),
        QM_RECORD(FxNeon),
        QM_RECORD(FxOilPaint),
        QM_RECORD(FxMosaic),
        QM_RECORD(FxTwirl),
        QM_RECORD(FxTwirlEx),
        QM_RECORD(FxSwirl),
        QM_RECORD(FxFishEye),
        QM_RECORD(FxFishEyeEx),
        QM_RECORD(FxCylindrical),
        QM_RECORD(FxPolarCoordinates),
        QM_RECORD(FxCaricature),
        QM_RECORD(FxRoll),
        QM_RECORD(FxFourCorners),
        QM_RECORD(FxMake3DEffect),
        QM_RECORD(FxWaves),
        QM_RECORD(FxBlockWaves),
        QM_RECORD(FxCircularWaves),
        QM_RECORD(FxCircularWavesEx),
        QM_RECORD(FxTile),
        QM_RECORD(FxFragment),
        QM_RECORD(FxShift),
        QM_RECORD(FxColorRandomize),
        QM_RECORD(FxRandomPoints),
        QM_RECORD(FxDiffuse),
        QM_RECORD(FxMelt),
        QM_RECORD(FxFrostGlass),
        QM_RECORD(FxRainDrops),
        QM_RECORD(FxFog),
        QM_RECORD(FxRock),
        QM_RECORD(FxCanvas),
        QM_RECORD(FxNotePaper),
        QM_RECORD(FxMetallic),
        QM_RECORD(FxAlphaBlend),
        QM_RECORD(FxBlendMode),
        QM_RECORD(FxGlassBlendMode),
    };
    // A std::map keeps the names in sorted order, which is also the order names() returns.
    return table;
}

void* lookup(const std::string& name) {
    const auto it = entryPoints().find(name);
    // An unknown name gives nullptr.
    return it == entryPoints().end() ? nullptr : it->second;
}

}  // namespace

void RecordingLibrary::install() {
    calls().clear();
    g_painted = {};
    g_duringNextCall = nullptr;
    // Adding the filter needs a running application instance.
    QCoreApplication::instance()->installEventFilter(&paintWatch());
    sys::provideLibrary(sys::kFilterLibraryName, &lookup);
}

void RecordingLibrary::restoreRealLibrary() {
    QCoreApplication::instance()->removeEventFilter(&paintWatch());
    g_duringNextCall = nullptr;
    // The recorded calls are kept so a test can still read them after the switch.
    filterlib::install();
}

std::vector<RecordedCall>& RecordingLibrary::calls() {
    // One list is shared by all tests; only install clears it.
    static std::vector<RecordedCall> recorded;
    return recorded;
}

void RecordingLibrary::duringNextCall(std::function<void()> work) { g_duringNextCall = std::move(work); }

std::vector<std::string> RecordingLibrary::names() {
    std::vector<std::string> out;
    for (const auto& entry : entryPoints()) out.push_back(entry.first);
    return out;
}

}  // namespace filterstest
