// The debloat window's app catalogue and its three presets. Every pattern is a raw string, so
// each backslash is the one the removal script's regular expression needs before a dot.
#include "debloat/debloat_window.h"

namespace zaruza {

using namespace Qt::StringLiterals;

const QList<DebloatApp> DebloatWindow::APPS = {
    {u"clipchamp"_s, u"Clipchamp"_s, {uR"(Clipchamp\.Clipchamp)"_s, uR"(Clipchamp)"_s}},
    {u"copilot"_s, u"Microsoft Copilot"_s, {uR"(Microsoft\.Copilot)"_s, uR"(MicrosoftWindows\.Client\.Copilot)"_s}},
    {u"devhome"_s, u"Dev Home"_s, {uR"(Microsoft\.Windows\.DevHome)"_s, uR"(Microsoft\.Windows\.DevHomeDevDrive)"_s}},
    {u"teams"_s, u"Microsoft Teams (consumer)"_s, {uR"(MSTeams)"_s, uR"(MicrosoftTeams)"_s}},
    {u"outlook"_s, u"Outlook for Windows"_s, {uR"(Microsoft\.OutlookForWindows)"_s}},
    {u"solitaire"_s, u"Microsoft Solitaire Collection"_s, {uR"(Microsoft\.MicrosoftSolitaireCollection)"_s}},
    {u"bingnews"_s, u"Microsoft News"_s, {uR"(Microsoft\.BingNews)"_s, uR"(Microsoft\.News)"_s}},
    {u"bingweather"_s, u"Microsoft Weather"_s, {uR"(Microsoft\.BingWeather)"_s}},
    {u"bingsearch"_s, u"Microsoft Bing Search"_s, {uR"(Microsoft\.BingSearch)"_s}},
    {u"bingfinance"_s, u"Bing Finance"_s, {uR"(Microsoft\.BingFinance)"_s}},
    {u"bingsports"_s, u"Bing Sports"_s, {uR"(Microsoft\.BingSports)"_s}},
    {u"bingtravel"_s, u"Bing Travel"_s, {uR"(Microsoft\.BingTravel)"_s}},
    {u"bingfood"_s, u"Bing Food & Drink"_s, {uR"(Microsoft\.BingFoodAndDrink)"_s}},
    {u"binghealth"_s, u"Bing Health & Fitness"_s, {uR"(Microsoft\.BingHealthAndFitness)"_s}},
    {u"bingtranslator"_s, u"Bing Translator"_s, {uR"(Microsoft\.BingTranslator)"_s}},
    {u"gethelp"_s, u"Get Help"_s, {uR"(Microsoft\.GetHelp)"_s}},
    {u"feedback"_s, u"Feedback Hub"_s, {uR"(Microsoft\.WindowsFeedbackHub)"_s}},
    {u"getstarted"_s, u"Tips / Get Started"_s, {uR"(Microsoft\.Getstarted)"_s}},
    {u"maps"_s, u"Windows Maps"_s, {uR"(Microsoft\.WindowsMaps)"_s}},
    {u"alarms"_s, u"Alarms & Clock"_s, {uR"(Microsoft\.WindowsAlarms)"_s}},
    {u"people"_s, u"Microsoft People"_s, {uR"(Microsoft\.People)"_s}},
    {u"powerautomate"_s, u"Power Automate"_s, {uR"(Microsoft\.PowerAutomateDesktop)"_s}},
    {u"todolist"_s, u"Microsoft To Do"_s, {uR"(Microsoft\.Todos)"_s, uR"(Microsoft\.Office\.Todo\.List)"_s}},
    {u"officehub"_s, u"Microsoft 365 / Office Hub"_s, {uR"(Microsoft\.MicrosoftOfficeHub)"_s}},
    {u"3dbuilder"_s, u"3D Builder"_s, {uR"(Microsoft\.3DBuilder)"_s, uR"(Microsoft\.Microsoft3DViewer)"_s}},
    {u"quickassist"_s, u"Quick Assist"_s, {uR"(MicrosoftCorporationII\.QuickAssist)"_s}},
    {u"soundrecorder"_s, u"Sound Recorder"_s, {uR"(Microsoft\.WindowsSoundRecorder)"_s}},
    {u"stickynotes"_s, u"Sticky Notes"_s, {uR"(Microsoft\.MicrosoftStickyNotes)"_s}},
    {u"onenote"_s, u"OneNote"_s, {uR"(Microsoft\.Office\.OneNote)"_s}},
    {u"sway"_s, u"Microsoft Sway"_s, {uR"(Microsoft\.Office\.Sway)"_s}},
    {u"skype"_s, u"Skype"_s, {uR"(Microsoft\.SkypeApp)"_s}},
    {u"mixedreality"_s, u"Mixed Reality Portal"_s, {uR"(Microsoft\.MixedReality\.Portal)"_s}},
    {u"oneconnect"_s, u"Mobile Plans / OneConnect"_s, {uR"(Microsoft\.OneConnect)"_s}},
    {u"phone"_s, u"Phone Link"_s, {uR"(Microsoft\.YourPhone)"_s, uR"(Microsoft\.WindowsPhone)"_s}},
    {u"zunemusic"_s, u"Media Player / Zune Music"_s, {uR"(Microsoft\.ZuneMusic)"_s}},
    {u"zunevideo"_s, u"Movies & TV / Zune Video"_s, {uR"(Microsoft\.ZuneVideo)"_s}},
    {u"messaging"_s, u"Messaging"_s, {uR"(Microsoft\.Messaging)"_s}},
    {u"commsphone"_s, u"Microsoft Communications Phone"_s, {uR"(Microsoft\.CommsPhone)"_s}},
    {u"connectivity"_s, u"Connectivity Store"_s, {uR"(Microsoft\.ConnectivityStore)"_s}},
    {u"print3d"_s, u"Print 3D"_s, {uR"(Microsoft\.Print3D)"_s}},
    {u"appconnector"_s, u"App Connector"_s, {uR"(Microsoft\.AppConnector)"_s}},
    {u"start_experiences"_s, u"Microsoft Start Experiences"_s, {uR"(MicrosoftWindows\.Client\.CBS)"_s}},
    {u"widgets"_s, u"Windows Web Experience Pack"_s, {uR"(MicrosoftWindows\.Client\.WebExperience)"_s}},
    {u"photos"_s, u"Microsoft Photos"_s, {uR"(Microsoft\.Windows\.Photos)"_s, uR"(Microsoft\.Photos)"_s}},
    {u"calculator"_s, u"Windows Calculator"_s, {uR"(Microsoft\.WindowsCalculator)"_s}},
    {u"camera"_s, u"Windows Camera"_s, {uR"(Microsoft\.WindowsCamera)"_s}},
    {u"paint"_s, u"Paint"_s, {uR"(Microsoft\.Paint)"_s}},
    {u"notepad"_s, u"Notepad"_s, {uR"(Microsoft\.WindowsNotepad)"_s}},
    {u"screen_sketch"_s, u"Snipping Tool"_s, {uR"(Microsoft\.ScreenSketch)"_s, uR"(Microsoft\.SnippingTool)"_s}},
    {u"terminal"_s, u"Windows Terminal"_s, {uR"(Microsoft\.WindowsTerminal)"_s}},
    {u"contacts"_s, u"People Experience Host"_s, {uR"(Microsoft\.PeopleExperienceHost)"_s}},
    {u"store_purchase_app"_s, u"Store Purchase App"_s, {uR"(Microsoft\.StorePurchaseApp)"_s}},
    {u"communicationsapps"_s, u"Windows Communications Apps"_s, {uR"(Microsoft\.WindowsCommunicationsApps)"_s}},
    {u"wallet"_s, u"Microsoft Wallet"_s, {uR"(Microsoft\.Wallet)"_s}},
    {u"whiteboard"_s, u"Microsoft Whiteboard"_s, {uR"(Microsoft\.Whiteboard)"_s}},
    {u"todos"_s, u"Microsoft To Do"_s, {uR"(Microsoft\.Todos)"_s}},
    {u"teams_personal"_s, u"Teams Personal"_s, {uR"(MSTeams)"_s}},
};

// The presets hold keys from APPS, not labels or patterns, so a key renamed there must be renamed
// here too; the compiler does not notice a key that has no row. As sets they carry no order, and a
// key listed twice counts once. The three definitions must stay in this order: objects in one
// source file are initialised from top to bottom, and RECOMMENDED copies this set while it is
// being built. Placed above it, RECOMMENDED would read a set that is not yet constructed. A key
// added here also enters both larger presets, so this is the place only for apps that all three
// should select.
const QSet<QString> DebloatWindow::MINIMAL = {
    u"bingnews"_s, u"bingweather"_s, u"clipchamp"_s, u"feedback"_s, u"getstarted"_s, u"solitaire"_s,
};

// Each larger preset is the smaller one and its own additions, so the three always nest.
const QSet<QString> DebloatWindow::RECOMMENDED = DebloatWindow::MINIMAL
    + QSet<QString>{
        u"alarms"_s,    u"appconnector"_s,  u"commsphone"_s,  u"connectivity"_s,  u"copilot"_s,   u"devhome"_s,
        u"gethelp"_s,   u"maps"_s,          u"messaging"_s,   u"mixedreality"_s,  u"officehub"_s, u"oneconnect"_s,
        u"outlook"_s,   u"people"_s,        u"phone"_s,       u"powerautomate"_s, u"print3d"_s,   u"quickassist"_s,
        u"skype"_s,     u"soundrecorder"_s, u"stickynotes"_s, u"sway"_s,          u"teams"_s,     u"todolist"_s,
        u"zunemusic"_s, u"zunevideo"_s,
    };

// The sizes are 6 keys in MINIMAL, 6 + 26 = 32 in RECOMMENDED and 32 + 9 = 41 here. These 41 are
// exactly the rows of APPS from clipchamp to appconnector. The rows from start_experiences
// onwards, among them calculator, camera, notepad and terminal, belong to no preset, so a new row
// stays out of the presets until its key is added to one. Leaving a key out does not shield its
// package when a chosen row has a matching pattern: teams is included and shares MSTeams with
// teams_personal, which is not.
const QSet<QString> DebloatWindow::EXTREME = DebloatWindow::RECOMMENDED
    + QSet<QString>{
        u"3dbuilder"_s,  u"bingfinance"_s,    u"bingfood"_s,   u"binghealth"_s, u"bingsearch"_s,
        u"bingsports"_s, u"bingtranslator"_s, u"bingtravel"_s, u"onenote"_s,
    };

}  // namespace zaruza
