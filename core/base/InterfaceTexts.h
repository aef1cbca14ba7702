/*
 * Holds the program's interface texts as constant three-slot entries and declares the integer and
 * real readers that turn typed or file-held text into numbers. Pl turns an entry's first slot from
 * UTF-8 into a QString, and the texts below are only read through it. The readers never report
 * failure: an unreadable real gives 0, and an integer gives whatever its leading characters spell,
 * wrapped to 64 bits. TextToFloat takes its decimal separator from the one process-wide locale
 * kept behind UserLocale, so SetUserLocale has to run before text written under another locale is
 * read.
 */
#pragma once
// Interface texts and the two lenient number readers used for everything the
// user types or the panel file holds.
//
// Each text is a TLangText with three slots: 0 Polish (the one the program
// shows), 1 unused, 2 Italian (optional, never shown). Read a text with Pl().
// The texts designed into the windows themselves are not in this table.

#include <QLocale>
#include <QString>
#include <cstdint>

namespace quelnet {

// A plain aggregate of three pointers, so each entry is brace-initialised from string literals and
// can be constexpr; the pointers refer to literals with static storage, so an entry never owns or
// frees its text.
struct TLangText {
    // Every entry below gives all three slots a literal, with an empty one in slot 1, so no slot
    // is left null.
    const char* Slot[3]; // UTF-8
};

// The Polish slot of an entry.
inline QString Pl(const TLangText& t) {
    // A new QString is built from the bytes on each call; Polish letters such as ł or ą take two
    // bytes in UTF-8, so reading the slot as Latin-1 would turn each of them into two wrong
    // characters.
    return QString::fromUtf8(t.Slot[0]);
}

// Lenient integer reader: blanks, sign, decimal digits or hex digits after
// "$", "x", "X", "0x", "0X"; stops at the first character that does not fit.
// Never fails; callers keep the low bits their field can hold. Values beyond
// the 64-bit range wrap.
std::int64_t TextToInt64(QStringView text);
// Forwards a QString as a QStringView, which refers to the same characters without copying them.
// Traced through the reader: " -$1F" skips the blank, takes the minus, sees '$' and reads hex 1F
// as 31, then negates it by two's complement to -31. "12ab" gives 12, since 'a' is worth 10 and is
// not below base 10. "0x" alone gives 0: the prefix is taken and no digit follows.
inline std::int64_t TextToInt64(const QString& text) {
    // Only spaces are skipped, so "\t5" stops at the tab and gives 0; a blank between sign and
    // digits also stops the reading, so " - 5" gives 0.
    return TextToInt64(QStringView(text));
}

// Real reader under the user's locale (decimal separator): blanks (spaces
// only), sign, digits with at most one separator, exponent. 0 when the text
// does not convert, and when the number is beyond the range of the result.
long double TextToFloat(QStringView text);
// With a locale whose decimal point is ',', "  1,5e3 " is rebuilt as "1.5e3" and reads 1500. "1.5"
// reads 0, because '.' is not the separator and leaves characters unread. ",5" reads 0.5, since
// one mantissa digit after the separator is enough. "1e" reads 0, because an exponent needs at
// least one digit.
inline long double TextToFloat(const QString& text) {
    // Only the first character of the locale's decimal point is compared, and '.' is used when the
    // locale gives none. The separator is looked up on every call, so a SetUserLocale call takes
    // effect on the next read.
    return TextToFloat(QStringView(text));
}

// TextToFloat for a single-precision field: 0 as well when the number is
// beyond the range of single precision, so that no infinity reaches a record.
float TextToSingle(QStringView text);
// The text is read at long double range first and only then narrowed to float; the result is 0
// whenever the narrowed value is not finite. Under a ',' locale, "2,5" gives 2.5f.
inline float TextToSingle(const QString& text) {
    // A text that TextToFloat cannot read is already 0 before the narrowing, so it gives 0 here as
    // well.
    return TextToSingle(QStringView(text));
}
// A computed value for a single-precision field, by the same rule.
float SingleOrZero(long double value);

// The locale the readers and the panel file use. Read once at start from the
// user's settings; tests set it explicitly.
const QLocale& UserLocale();
// Assigns to the one function-local static that UserLocale returns by reference, so references
// taken earlier see the new locale. Nothing is read before the first call of either function; that
// first call copies QLocale::system().
void SetUserLocale(const QLocale& locale);

namespace lt {
// clang-format off
// Device link
inline constexpr TLangText ConnectFailedLog     {{"Błąd : nie można nawiązać połączenia ze QuelNet-em.", "", "Errore : impossibile connettersi al QuelNet."}};
// Unlike ConnectFailedLog above, these two carry neither the "Błąd :" prefix nor a closing full
// stop.
inline constexpr TLangText BadConnParam         {{"Niewłaściwy parametr połączenia ze QuelNet-em", "", "Parametro di connessione al QuelNet non valido"}};
inline constexpr TLangText CannotConnect        {{"Nie można nawiązać połączenia ze QuelNet-em", "", "Impossibile connettersi al QuelNet"}};
// Progress texts come in pairs: the words with " ..." while a step runs, and the same words with "
// OK." once it has succeeded. ProgrammingFlash and ProgrammingFlashOk are the first such pair.
inline constexpr TLangText ProgrammingFlash     {{"Programowanie DataFlash-a ...", "", "Programmazione DataFlash ..."}};
inline constexpr TLangText ProgrammingFlashOk   {{"Programowanie DataFlash-a OK.", "", "Programmazione DataFlash OK."}};
// Ends in "0x", so a page number appended to it reads as hexadecimal; PageLoadError ends the same
// way.
inline constexpr TLangText RetryPage            {{"Błąd ponawiam stronę 0x", "", "Errore, ripeto la pagina 0x"}};
inline constexpr TLangText PageLoadError        {{"Błąd ładowania strony 0x", "", "Errore di caricamento della pagina 0x"}};
inline constexpr TLangText Updating             {{"Aktualizuję ...", "", "Aggiornamento ..."}};
inline constexpr TLangText UpdateOk             {{"Aktualizacja OK.", "", "Aggiornamento OK."}};
inline constexpr TLangText UpdateFinishedOk     {{"Aktualizacja zakończona OK.", "", "Aggiornamento terminato OK."}};
inline constexpr TLangText PrepareConfigError   {{"Błąd przygotowywania konfiguracji.", "", "Errore di preparazione della configurazione."}};
inline constexpr TLangText RestartQuelnet       {{"Restart QuelNet-a.", "", "Riavvio del QuelNet."}};
inline constexpr TLangText ResetQuelnet         {{"Reset QuelNet-a.", "", "Reset del QuelNet."}};
inline constexpr TLangText RestartAtUpdateEnd   {{"Restart QuelNet-a na koniec aktualizacji.", "", "Riavvio del QuelNet alla fine dell'aggiornamento."}};
// WaitingReconnect, Reconnecting and ReconnectOk keep the " ..." and " OK." endings of the pairs
// above, with a waiting step before the reconnection itself.
inline constexpr TLangText WaitingReconnect     {{"Oczekiwanie na ponowne połączenie ...", "", "Attesa della riconnessione ..."}};
inline constexpr TLangText Reconnecting         {{"Ponowne łączenie ...", "", "Riconnessione ..."}};
inline constexpr TLangText ReconnectOk          {{"Ponowne łączenie OK.", "", "Riconnessione OK."}};
inline constexpr TLangText ClearingTexts        {{"Zerowanie tekstów ...", "", "Azzeramento dei testi ..."}};
inline constexpr TLangText ClearingTextsOk      {{"Zerowanie tekstów OK.", "", "Azzeramento dei testi OK."}};
inline constexpr TLangText TakeOverConfig       {{"Przepisywanie konfiguracji ...", "", "Trascrizione della configurazione ..."}};
inline constexpr TLangText TakeOverConfigOk     {{"Przepisywanie konfiguracji OK.", "", "Trascrizione della configurazione OK."}};
inline constexpr TLangText ReadingConfig        {{"Odczyt konfiguracji ...", "", "Lettura della configurazione ..."}};
inline constexpr TLangText ReadingConfigOk      {{"Odczyt konfiguracji OK.", "", "Lettura della configurazione OK."}};
inline constexpr TLangText WritingConfig        {{"Zapis konfiguracji ...", "", "Scrittura della configurazione ..."}};
inline constexpr TLangText WritingConfigOk      {{"Zapis konfiguracji OK.", "", "Scrittura della configurazione OK."}};
inline constexpr TLangText ReadingTexts         {{"Odczyt tekstów ...", "", "Lettura dei testi ..."}};
inline constexpr TLangText ReadingTextsOk       {{"Odczyt tekstów OK.", "", "Lettura dei testi OK."}};
inline constexpr TLangText WritingTexts         {{"Zapis tekstów ...", "", "Scrittura dei testi ..."}};
inline constexpr TLangText WritingTextsOk       {{"Zapis tekstów OK.", "", "Scrittura dei testi OK."}};
// The error texts here start with "Błąd" and end with a full stop, so each one reads as a whole
// sentence on its own.
inline constexpr TLangText ReadVariablesError   {{"Błąd odczytu zmiennych.", "", "Errore di lettura delle variabili."}};
inline constexpr TLangText ReadConfigError      {{"Błąd odczytu konfiguracji.", "", "Errore di lettura della configurazione."}};
inline constexpr TLangText TakeOverConfigError  {{"Błąd przepisywania konfiguracji QuelNet-a.", "", "Errore di trascrizione della configurazione del QuelNet."}};
// Ends with the opening quotation mark „, and InQuelnet begins with the closing ”, so a full
// message puts the circuit's name between NoDigitalCircuit (or NoAnalogCircuit) and InQuelnet.
inline constexpr TLangText NoDigitalCircuit     {{"Brak wskazanego obwodu cyfrowego „", "", "Manca il circuito digitale „"}};
inline constexpr TLangText NoAnalogCircuit      {{"Brak wskazanego obwodu analogowego „", "", "Manca il circuito analogico „"}};
inline constexpr TLangText InQuelnet            {{"” w QuelNet-ie.", "", "” nel QuelNet."}};
inline constexpr TLangText NoAcknowledge        {{"Brak potwierdzenia ze strony QuelNet-a", "", "Nessuna conferma dal QuelNet"}};

// Firmware update and user resources
inline constexpr TLangText LoadingProgram       {{"Ładowanie programu ...", "", "Caricamento del programma ..."}};
// LoadingProgram and LoadingProgramOk form a progress pair; LoadProgramError uses the same "Błąd
// :" prefix as ConnectFailedLog.
inline constexpr TLangText LoadingProgramOk     {{"Ładowanie programu OK.", "", "Caricamento del programma OK."}};
inline constexpr TLangText LoadProgramError     {{"Błąd : nie można załadować programu.", "", "Errore : impossibile caricare il programma."}};
inline constexpr TLangText LoadingFlash         {{"Ładowanie zawartości DataFlash ...", "", "Caricamento del contenuto DataFlash ..."}};
inline constexpr TLangText LoadingFlashOk       {{"Ładowanie zawartości DataFlash OK.", "", "Caricamento del contenuto DataFlash OK."}};
inline constexpr TLangText FlashProgramError    {{"Błąd programowania DataFlash.", "", "Errore di programmazione DataFlash."}};
inline constexpr TLangText FlashProcessError    {{"Błąd przetwarzania zawartość DataFlash.", "", "Errore di elaborazione del contenuto DataFlash."}};

// Common to all windows
inline constexpr TLangText HelpOpened           {{"Pomoc udostępniona w przeglądarce.", "", "Guida aperta nel browser."}};
// The help button's hint and the title of the box that says the page is open
inline constexpr TLangText HelpButtonHint       {{"Pomoc (F1)", "", "Guida (F1)"}};
// The same word fills both language slots; being a title, it has no full stop.
inline constexpr TLangText HelpTitle            {{"Quelnet", "", "Quelnet"}};

// Resources and settings tools; message-box titles
inline constexpr TLangText LoadingResources     {{"Ładowanie zasobów ...", "", "Caricamento delle risorse ..."}};
inline constexpr TLangText ResourcesLoaded      {{"Zasoby zostały załadowane.", "", "Le risorse sono state caricate."}};
// The four message-box titles are single words with no punctuation, unlike the sentences shown
// beneath them.
inline constexpr TLangText TitleInformation     {{"Informacja", "", "Informazione"}};
inline constexpr TLangText TitleError           {{"Błąd", "", "Errore"}};
inline constexpr TLangText TitleWarning         {{"Ostrzeżenie", "", "Avvertimento"}};
inline constexpr TLangText TitleQuestion        {{"Pytanie", "", "Domanda"}};
inline constexpr TLangText NoProgramJumper      {{"Brak zwory zezwalającej na programowanie.", "", "Manca il ponticello che abilita la programmazione."}};
inline constexpr TLangText NoVersion4           {{"Nie wykryto QuelNet-a wersji 4.x.x.", "", "QuelNet versione 4.x.x non rilevato."}};
// Ends in " :", so the amount of free space follows it on the same line.
inline constexpr TLangText FreeSpace            {{"Wolna przestrzeń :", "", "Spazio libero :"}};
// The user's files leave no room in the DataFlash image
inline constexpr TLangText FilesDoNotFit        {{"Wybrane pliki nie mieszczą się w pamięci DataFlash QuelNet-a.", "", "I file scelti non entrano nella memoria DataFlash del QuelNet."}};
inline constexpr TLangText NoReadJumper         {{"Brak zwory zezwalającej na odczyt konfiguracji.", "", "Manca il ponticello che abilita la lettura della configurazione."}};
inline constexpr TLangText SaveConfigTitle      {{"Zapis konfiguracji QuelNet-a.", "", "Salvataggio della configurazione del QuelNet."}};
// Holds a description and a file pattern separated by '|'; TextFileFilter has the same form with
// its own extension.
inline constexpr TLangText ConfigFileFilter     {{"Ustawienia QuelNet-a|*.QNC", "", "Impostazioni QuelNet|*.QNC"}};
inline constexpr TLangText ReplaceFileQuestion  {{"Czy zastąpić istniejący plik ?", "", "Sostituire il file esistente ?"}};
inline constexpr TLangText CannotCreateFile     {{"Nie mogę utworzyć pliku.", "", "Impossibile creare il file."}};
inline constexpr TLangText CannotWriteFile      {{"Nie mogę zapisać pliku.", "", "Impossibile scrivere il file."}};
inline constexpr TLangText SaveTextsTitle       {{"Zapis tekstów QuelNet-a.", "", "Salvataggio dei testi del QuelNet."}};
inline constexpr TLangText TextFileFilter       {{"Teksty QuelNet-a|*.QNT", "", "Testi QuelNet|*.QNT"}};
inline constexpr TLangText NoWriteJumper        {{"Brak zwory zezwalającej na zapis konfiguracji.", "", "Manca il ponticello che abilita la scrittura della configurazione."}};
inline constexpr TLangText LoadConfigTitle      {{"Odczyt konfiguracji QuelNet-a.", "", "Lettura della configurazione del QuelNet."}};
inline constexpr TLangText FileMissing          {{"Plik nie istnieje.", "", "Il file non esiste."}};
inline constexpr TLangText CannotReadFile       {{"Nie mogę odczytać pliku.", "", "Impossibile leggere il file."}};
inline constexpr TLangText CannotOpenFile       {{"Nie mogę otworzyć pliku.", "", "Impossibile aprire il file."}};
inline constexpr TLangText LoadTextsTitle       {{"Odczyt tekstów QuelNet-a.", "", "Lettura dei testi del QuelNet."}};
inline constexpr TLangText OverwriteNetQuestion {{"Czy nadpisać ustawienia sieciowe i hasła QuelNet-a ?", "", "Sovrascrivere le impostazioni di rete e le password del QuelNet ?"}};
inline constexpr TLangText SettingsToProgram    {{"Zostaną wprogramowane następujące ustawienia.", "", ""}};
// The four labels end in ':' with nothing after it, so a value is appended to each; MacLabel and
// IpLabel read the same in both language slots.
inline constexpr TLangText MacLabel             {{"MAC:", "", "MAC:"}};
inline constexpr TLangText IpLabel              {{"IP:", "", "IP:"}};
inline constexpr TLangText MaskLabel            {{"Maska:", "", "Maschera:"}};
inline constexpr TLangText PasswordLabel        {{"Hasło:", "", "Password:"}};
inline constexpr TLangText OverwriteQuestion    {{"Czy nadpisać ustawienia ?", "", "Sovrascrivere le impostazioni ?"}};
// In the summary above when the file's control password differs from the one in use
inline constexpr TLangText ControlPasswordChanges {{"Hasło sterowania QuelNet-a zmieni się na hasło zapisane w pliku: panel i okna będą się z nim łączyć tylko z tym hasłem.", "", "La password di controllo del QuelNet diventerà quella salvata nel file: il pannello e le finestre si collegheranno solo con questa password."}};

// Toolbox: choice texts
inline constexpr TLangText ModeOff              {{"Wyłącz", "", "Spegni"}};
inline constexpr TLangText ModeOn               {{"Włącz", "", "Accendi"}};
inline constexpr TLangText ModeToggle           {{"Przełącz", "", "Commuta"}};
inline constexpr TLangText ConnInput            {{"Do wejścia elementu", "", "All'ingresso dell'elemento"}};
inline constexpr TLangText ConnOutput           {{"Do wyjścia elementu", "", "All'uscita dell'elemento"}};
inline constexpr TLangText OrientHorizontal     {{"Pozioma", "", "Orizzontale"}};
inline constexpr TLangText OrientVertical       {{"Pionowa", "", "Verticale"}};
inline constexpr TLangText No                   {{"Nie", "", "No"}};
inline constexpr TLangText Yes                  {{"Tak", "", "Sì"}};
// Toolbox: palette names (index = element kind)
inline constexpr TLangText PaletteButton        {{"Przycisk sterujący", "", "Pulsante di comando"}};
// The five palette names and the five sheet headings below list the same element kinds in the same
// order: button, digital sign, analog sign, text label, track.
inline constexpr TLangText PaletteDSign         {{"Wskaźnik cyfrowy", "", "Indicatore digitale"}};
inline constexpr TLangText PaletteASign         {{"Wskaźnik analogowy", "", "Indicatore analogico"}};
inline constexpr TLangText PaletteText          {{"Etykieta tekstowa", "", "Etichetta di testo"}};
inline constexpr TLangText PaletteTrack         {{"Zadajnik analogowy", "", "Regolatore analogico"}};
// Toolbox: sheet headings
inline constexpr TLangText EditingButton        {{"Edytujesz - Przycisk sterujący", "", "Stai modificando - Pulsante di comando"}};
// Each heading is "Edytujesz - " followed by the matching palette name, so a change to a palette
// name calls for the same change here.
inline constexpr TLangText EditingDSign         {{"Edytujesz - Wskaźnik cyfrowy", "", "Stai modificando - Indicatore digitale"}};
inline constexpr TLangText EditingASign         {{"Edytujesz - Wskaźnik analogowy", "", "Stai modificando - Indicatore analogico"}};
inline constexpr TLangText EditingText          {{"Edytujesz - Etykieta tekstowa", "", "Stai modificando - Etichetta di testo"}};
inline constexpr TLangText EditingTrack         {{"Edytujesz - Zadajnik analogowy", "", "Stai modificando - Regolatore analogico"}};
// A prompt with no element name in it, unlike the five headings above it.
inline constexpr TLangText PickElement          {{"Wskaż element do edycji", "", "Indica l'elemento da modificare"}};
// Toolbox: row names
inline constexpr TLangText RowHost              {{"Połączenie - adres", "", "Connessione - indirizzo"}};
// RowPort, RowPass, RowFontUnder and RowFontStrike use an en dash '–' where the other rows use a
// hyphen '-'; the two are different characters with different UTF-8 bytes, so a search for one
// will not find the other.
inline constexpr TLangText RowPort              {{"Połączenie – port", "", "Connessione – porta"}};
inline constexpr TLangText RowPass              {{"Połączenie – hasło", "", "Connessione – password"}};
// Each row name starts with the aspect it sets, such as "Kliknięcie", "Stan", "Czcionka" or
// "Suwak", followed by a dash and the particular setting.
inline constexpr TLangText RowOutDCir           {{"Kliknięcie - połączenie z obwodem cyfrowy", "", "Clic - collegamento al circuito digitale"}};
inline constexpr TLangText RowOutMode           {{"Kliknięcie - sposób działania", "", "Clic - modo di funzionamento"}};
inline constexpr TLangText RowInDCir            {{"Stan - połączenie z obwodem cyfrowym", "", "Stato - collegamento al circuito digitale"}};
inline constexpr TLangText RowInConn            {{"Stan - punkt podłączenia do obwodu", "", "Stato - punto di collegamento al circuito"}};
inline constexpr TLangText RowImgL              {{"Stan - obrazek 0 ( nieaktywny )", "", "Stato - immagine 0 ( inattivo )"}};
inline constexpr TLangText RowImgH              {{"Stan - obrazek 1 ( aktywny )", "", "Stato - immagine 1 ( attivo )"}};
// The " ( ms )" in the name gives the unit for the value this row holds.
inline constexpr TLangText RowRefresh           {{"Stan - odświeżanie elementu ( ms )", "", "Stato - aggiornamento dell'elemento ( ms )"}};
inline constexpr TLangText RowCaption           {{"Opis przycisku", "", "Descrizione del pulsante"}};
inline constexpr TLangText RowInACir            {{"Stan - połączenie z obwodem analogowym", "", "Stato - collegamento al circuito analogico"}};
inline constexpr TLangText RowImgD              {{"Stan - obrazek domyślny", "", "Stato - immagine predefinita"}};
// RowLevel names a trigger level, and RowLevelImg the picture that goes with that level.
inline constexpr TLangText RowLevel             {{"Stan - poziom wyzwolenia", "", "Stato - livello di attivazione"}};
inline constexpr TLangText RowLevelImg          {{"Stan - obrazek dla poziomu", "", "Stato - immagine per il livello"}};
inline constexpr TLangText RowText              {{"Tekst", "", "Testo"}};
inline constexpr TLangText RowFontName          {{"Czcionka - nazwa", "", "Carattere - nome"}};
inline constexpr TLangText RowFontSize          {{"Czcionka - rozmiar", "", "Carattere - dimensione"}};
inline constexpr TLangText RowFontColor         {{"Czcionka - kolor", "", "Carattere - colore"}};
inline constexpr TLangText RowFontBold          {{"Czcionka - pogrubienie", "", "Carattere - grassetto"}};
inline constexpr TLangText RowFontItalic        {{"Czcionka - pochylenie", "", "Carattere - corsivo"}};
inline constexpr TLangText RowFontUnder         {{"Czcionka – podkreślenie", "", "Carattere – sottolineato"}};
inline constexpr TLangText RowFontStrike        {{"Czcionka – przekreślenie", "", "Carattere – barrato"}};
inline constexpr TLangText RowTrackACir         {{"Suwak - połączenie z obwodem analogowym", "", "Cursore - collegamento al circuito analogico"}};
inline constexpr TLangText RowTrackOrient       {{"Suwak - orientacja", "", "Cursore - orientamento"}};
inline constexpr TLangText RowTrackReverse      {{"Suwak - odwrócenie", "", "Cursore - inversione"}};
// RowTrackSteps names a number of steps; RowTrackStart, RowTrackStep and RowTrackStop name a
// starting value, the value of one step and a final value.
inline constexpr TLangText RowTrackSteps        {{"Suwak - ilość kroków suwaka", "", "Cursore - numero di passi"}};
inline constexpr TLangText RowTrackStart        {{"Suwak - wartość początkowa", "", "Cursore - valore iniziale"}};
inline constexpr TLangText RowTrackStep         {{"Suwak - równowartość kroku", "", "Cursore - valore del passo"}};
inline constexpr TLangText RowTrackStop         {{"Suwak - wartość końcowa", "", "Cursore - valore finale"}};

// Firmware update tool
inline constexpr TLangText ReadyForUpdate       {{"QuelNet jest gotowy do aktualizacji.", "", "Il QuelNet è pronto per l'aggiornamento."}};
inline constexpr TLangText Searching            {{"Wyszukuję QuelNet-a ...", "", "Ricerca del QuelNet ..."}};
inline constexpr TLangText Detected             {{"Wykryto QuelNet-a", "", "QuelNet rilevato"}};
// Like FreeSpace, these labels end in " :", so the detected value follows each of them.
inline constexpr TLangText VersionLabel         {{"Wersja :", "", "Versione :"}};
inline constexpr TLangText HardwareLabel        {{"Sprzęt :", "", "Hardware :"}};
inline constexpr TLangText BuildLabel           {{"Wykonanie :", "", "Esecuzione :"}};
inline constexpr TLangText NumberLabel          {{"Numer :", "", "Numero :"}};
inline constexpr TLangText LanguageLabel        {{"Język :", "", "Lingua :"}};
// Ends with the opening „, and UseOlderTool begins with the closing ”, so the controller's version
// goes between the two texts.
inline constexpr TLangText CannotUpdateVersion  {{"Program nie może dokonać aktualizacji QuelNet-a w wersji „", "", "Il programma non può aggiornare il QuelNet nella versione „"}};
// The backslashes escape the double quotes around the older tool's name inside the literal.
inline constexpr TLangText UseOlderTool         {{"”. Należy użyć programu \"Quelnet V3.1.4\" i zaktualizować QuelNet-a do wersji V2.1.4 i następnie ponowić aktualizację do kolejnej wersji.", "", "”. Usare il programma \"Quelnet V3.1.4\" e aggiornare il QuelNet alla versione V2.1.4, poi ripetere l'aggiornamento alla versione successiva."}};
inline constexpr TLangText CannotDetect         {{"Nie można wykryć QuelNet-a.", "", "Impossibile rilevare il QuelNet."}};
inline constexpr TLangText VerifyAddress        {{"Proszę zweryfikować adres QuelNet-a, ustawienia sieciowe komputera itp.", "", "Verificare l'indirizzo del QuelNet, le impostazioni di rete del computer ecc."}};
inline constexpr TLangText ChooseLanguage       {{"Proszę wybrać wersję językową.", "", "Scegliere la versione linguistica."}};
// A question ending in " ?", as ReplaceFileQuestion and SameVersionQuestion do, so it is put to
// the user as a yes-or-no choice.
inline constexpr TLangText UpdateLosesConfig    {{"Aktualizacja QuelNet-a do wersji 4.x.x spowoduje utratę konfiguracji i przywrócenie ustawień fabrycznych. QuelNet w wersji 4.x.x nie obsługuje formatu zapisu konfiguracji z wcześniejszych wersji. Czy kontynuować ?", "", "L'aggiornamento del QuelNet alla versione 4.x.x causerà la perdita della configurazione e il ripristino delle impostazioni di fabbrica. Il QuelNet versione 4.x.x non supporta il formato di configurazione delle versioni precedenti. Continuare ?"}};
inline constexpr TLangText SameVersionQuestion  {{"Próbujesz załadować aktualnie zainstalowaną wersję programu. Czy kontynuować ?", "", "Stai caricando la versione del programma attualmente installata. Continuare ?"}};
inline constexpr TLangText CannotUpdateOld      {{"Nie można przeprowadzić aktualizacji z wersji V2.1.3", "", "Impossibile aggiornare dalla versione V2.1.3"}};
// Status line after a failed programming
inline constexpr TLangText UpdateFailed         {{"Aktualizacja nie powiodła się.", "", "Aggiornamento non riuscito."}};
// The update start was written but the controller did not restart: it never took it
inline constexpr TLangText UpdateStartNotTaken  {{"Błąd : QuelNet nie rozpoczął aktualizacji (nie wykryto jego restartu).", "", "Errore : il QuelNet non ha avviato l'aggiornamento (riavvio non rilevato)."}};
// Status line: the program is installed, but the texts could not be cleared after the restart
inline constexpr TLangText UpdateFinishedWithErrors {{"Aktualizacja zakończona z błędami – teksty nie zostały wyczyszczone.", "", "Aggiornamento terminato con errori – i testi non sono stati azzerati."}};

// Panel window
inline constexpr TLangText FinishEditBeforeClose {{"Proszę zakończyć edycję elementu przed zamknięciem edytora.", "", "Terminare la modifica dell'elemento prima di chiudere l'editor."}};
// The panel could not be saved on closing: the path and the reason follow, then the question
inline constexpr TLangText PanelNotSaved        {{"Nie mogę zapisać panelu do pliku:", "", "Impossibile salvare il pannello nel file:"}};
inline constexpr TLangText CloseWithoutSaving   {{"Czy zamknąć edytor bez zapisania zmian ?", "", "Chiudere l'editor senza salvare le modifiche ?"}};
// A panel file beyond the program's limits (core/panel/PanelLimits.h): the path follows, then the reason
inline constexpr TLangText PanelRefused         {{"Panel nie został wczytany, plik pozostaje bez zmian:", "", "Il pannello non è stato caricato, il file resta invariato:"}};
// %1 and %2 are QString::arg markers, and Pl(PanelFileTooLarge).arg(size).arg(limit) fills them in
// that order: with 5000 and 4096 the Polish text reads "Plik ma 5000 bajtów, a program przyjmuje
// najwyżej 4096."
inline constexpr TLangText PanelFileTooLarge    {{"Plik ma %1 bajtów, a program przyjmuje najwyżej %2.", "", "Il file ha %1 byte, il programma ne accetta al massimo %2."}};
// The same two markers, first the count found and then the limit; PanelTooManyElements follows the
// same order.
inline constexpr TLangText PanelTooManyLines    {{"Plik ma %1 wierszy, a program przyjmuje najwyżej %2.", "", "Il file ha %1 righe, il programma ne accetta al massimo %2."}};
inline constexpr TLangText PanelTooManyElements {{"Panel ma %1 elementów, a program przyjmuje najwyżej %2.", "", "Il pannello ha %1 elementi, il programma ne accetta al massimo %2."}};
inline constexpr TLangText PanelFileUnreadable  {{"Pliku panelu nie udało się odczytać.", "", "Impossibile leggere il file del pannello."}};
inline constexpr TLangText PanelFileDamaged     {{"Plik panelu jest uszkodzony.", "", "Il file del pannello è danneggiato."}};
// Closing the editor over a panel file that could not be read: the backup's path follows
inline constexpr TLangText PanelOldKept         {{"Poprzednia zawartość pliku panelu została zachowana w pliku:", "", "Il contenuto precedente del file del pannello è stato conservato nel file:"}};
// Closing the editor with nothing placed over a panel file that could not be read: the path follows
inline constexpr TLangText PanelLeftUntouched   {{"Panel jest pusty, plik panelu pozostaje bez zmian:", "", "Il pannello è vuoto, il file del pannello resta invariato:"}};
// Editor status bar when the panel file lives in the user's configuration folder: the path follows
inline constexpr TLangText PanelFileIn          {{"Plik panelu: ", "", "File del pannello: "}};
// The version 4.0.1f is written into both captions and both language slots, so a new version
// number has to be changed in four places. EditCaption is RunCaption with " - Edycja" added.
inline constexpr TLangText EditCaption          {{"Wirtualny Quelnet 4.0.1f - Edycja", "", "Quelnet virtuale 4.0.1f - Modifica"}};
inline constexpr TLangText RunCaption           {{"Wirtualny Quelnet 4.0.1f", "", "Quelnet virtuale 4.0.1f"}};
// clang-format on
} // namespace lt

} // namespace quelnet
