// Contact texts, held by the program for all seven languages and laid over every
// language after the translation file, so that file cannot change them.
#include "core/texts.h"

#include <initializer_list>
#include <utility>

namespace zaruza {

// Holds the one label that is stored apart from the direct contact texts; lay_contact_texts brings
// both together in a table under their keys. The codes must be spelled as in TextTables::codes(),
// because a code that is not found here leaves contact_us as it was in the table.
const QHash<QString, QString>& CONTACT_TEXTS()
{
    static const QHash<QString, QString> t{
        {QStringLiteral("ita"), QString::fromUtf16(u"Contattaci")},
        {QStringLiteral("eng"), QString::fromUtf16(u"Contact Us")},
        {QStringLiteral("spa"), QString::fromUtf16(u"Contáctanos")},
        {QStringLiteral("fra"), QString::fromUtf16(u"Contactez-nous")},
        {QStringLiteral("deu"), QString::fromUtf16(u"Kontakt")},
        {QStringLiteral("ara"), QString::fromUtf16(u"تواصل معنا")},
        {QStringLiteral("rus"), QString::fromUtf16(u"Связаться с нами")},
    };
    return t;
}

// The outer key is the language code and the inner key the text key. This is the raw store, with
// contact_open_error still included; the two lay functions decide which of its entries go under
// the translation file and which go over it.
const QHash<QString, QHash<QString, QString>>& DIRECT_CONTACT_TEXTS()
{
    // contact_open_error is shown when the mail link cannot be opened; it points the user
    // to the address, which can still be copied.
    static const QHash<QString, QHash<QString, QString>> t = [] {
        // Filled inside a lambda that runs on the first call only. The finished hash is const from
        // then on, so iterators and references into it remain valid for the callers below.
        QHash<QString, QHash<QString, QString>> all;
        // The codes are plain ASCII and pass through fromLatin1, whereas the texts are UTF-16
        // literals, which keeps accents, Arabic and Cyrillic independent of any narrow string
        // encoding.
        auto add = [&all](const char* code, std::initializer_list<std::pair<const char16_t*, const char16_t*>> texts) {
            // operator[] creates the inner table when a code is first named. The reference stays
            // good during the loop because only the inner table grows, not the outer one. A second
            // add for the same code would extend its table and replace the texts of equal keys.
            QHash<QString, QString>& table = all[QString::fromLatin1(code)];
            for (const auto& [key, text] : texts)
                table.insert(QString::fromUtf16(key), QString::fromUtf16(text));
        };
        // Each language gives the same seven keys. A key left out in one language would not fail:
        // the table keeps what it had before, so a translated language would show the text from
        // the file or, without one, the English text. A new key added here is laid over the
        // translation file by default, as only contact_open_error is exempt.
        add("ita",
            {
                {u"contact_direct_intro", u"Scrivici direttamente dal tuo programma email oppure copia l’indirizzo."},
                {u"contact_copy", u"COPIA"},
                {u"contact_copied", u"Indirizzo email copiato."},
                {u"contact_open_mail", u"APRI APP EMAIL"},
                {u"contact_mail_subject", u"Richiesta supporto ZARUZA"},
                {u"contact_mail_body", u"Ciao,\n\nvorrei contattarvi riguardo a ZARUZA.\n\n"},
                {u"contact_open_error", u"Impossibile aprire l’app email. Copia invece l’indirizzo."},
            });
        add("eng",
            {
                {u"contact_direct_intro", u"Write to us from your email app or copy the address."},
                {u"contact_copy", u"COPY"},
                {u"contact_copied", u"Email address copied."},
                {u"contact_open_mail", u"OPEN EMAIL APP"},
                {u"contact_mail_subject", u"ZARUZA support request"},
                {u"contact_mail_body", u"Hello,\n\nI would like to contact you about ZARUZA.\n\n"},
                {u"contact_open_error", u"Unable to open the email app. Copy the address instead."},
            });
        add("spa",
            {
                {u"contact_direct_intro", u"Escríbenos desde tu aplicación de correo o copia la dirección."},
                {u"contact_copy", u"COPIAR"},
                {u"contact_copied", u"Dirección copiada."},
                {u"contact_open_mail", u"ABRIR CORREO"},
                {u"contact_mail_subject", u"Solicitud de soporte ZARUZA"},
                {u"contact_mail_body", u"Hola,\n\nquiero contactarles sobre ZARUZA.\n\n"},
                {u"contact_open_error", u"No se pudo abrir la aplicación de correo. Copia la dirección."},
            });
        add("fra",
            {
                {u"contact_direct_intro", u"Écrivez-nous depuis votre messagerie ou copiez l’adresse."},
                {u"contact_copy", u"COPIER"},
                {u"contact_copied", u"Adresse e-mail copiée."},
                {u"contact_open_mail", u"OUVRIR L’E-MAIL"},
                {u"contact_mail_subject", u"Demande d’assistance ZARUZA"},
                {u"contact_mail_body", u"Bonjour,\n\nje souhaite vous contacter au sujet de ZARUZA.\n\n"},
                {u"contact_open_error", u"Impossible d’ouvrir la messagerie. Copiez plutôt l’adresse."},
            });
        add("deu",
            {
                {u"contact_direct_intro", u"Schreib uns über deine E-Mail-App oder kopiere die Adresse."},
                {u"contact_copy", u"KOPIEREN"},
                {u"contact_copied", u"E-Mail-Adresse kopiert."},
                {u"contact_open_mail", u"E-MAIL ÖFFNEN"},
                {u"contact_mail_subject", u"ZARUZA Supportanfrage"},
                {u"contact_mail_body", u"Hallo,\n\nich möchte euch wegen ZARUZA kontaktieren.\n\n"},
                {u"contact_open_error",
                 u"Die E-Mail-App konnte nicht geöffnet werden. Kopiere stattdessen die Adresse."},
            });
        // Arabic is written right to left but stored in reading order, so an editor may display
        // the quotes, the Latin name and the line-break escapes in a different order than they
        // have in the source. Take care to keep each "\n" at its place between the sentences.
        add("ara",
            {
                {u"contact_direct_intro", u"راسلنا من تطبيق البريد أو انسخ العنوان."},
                {u"contact_copy", u"نسخ"},
                {u"contact_copied", u"تم نسخ عنوان البريد."},
                {u"contact_open_mail", u"فتح البريد"},
                {u"contact_mail_subject", u"طلب دعم ZARUZA"},
                {u"contact_mail_body", u"مرحباً،\n\nأود التواصل معكم بخصوص ZARUZA.\n\n"},
                {u"contact_open_error", u"تعذّر فتح تطبيق البريد. انسخ العنوان بدلاً من ذلك."},
            });
        add("rus",
            {
                {u"contact_direct_intro", u"Напишите нам через почтовое приложение или скопируйте адрес."},
                {u"contact_copy", u"КОПИРОВАТЬ"},
                {u"contact_copied", u"Адрес скопирован."},
                {u"contact_open_mail", u"ОТКРЫТЬ ПОЧТУ"},
                {u"contact_mail_subject", u"Запрос поддержки ZARUZA"},
                {u"contact_mail_body", u"Здравствуйте,\n\nхочу связаться с вами по поводу ZARUZA.\n\n"},
                {u"contact_open_error", u"Не удалось открыть почтовое приложение. Скопируйте адрес."},
            });
        return all;
    }();
    return t;
}

namespace {
// The one key that splits the two lay functions: one skips it and the other lays nothing else. It
// is set up when the program starts, so neither function may run from a static initialiser in
// another source file, where this string may still be empty.
const QString kOpenError = QStringLiteral("contact_open_error");
}

// Meant to run last on a table, as its inserts replace whatever was there. It can be repeated
// without changing the result, and build_text_tables does so for Italian and English, which
// already received these texts in make_text_table. For "fra" it writes seven keys: contact_us and
// six of the seven direct ones.
void lay_contact_texts(TextTable& table, const QString& code)
{
    const auto us = CONTACT_TEXTS().constFind(code);
    // The two hashes are looked up independently, so a code present in only one of them still gets
    // the texts of that one.
    if (us != CONTACT_TEXTS().constEnd())
        table.insert(QStringLiteral("contact_us"), us.value());
    const auto direct = DIRECT_CONTACT_TEXTS().constFind(code);
    // An unknown code ends here, and the iterator must not be followed when it equals the end.
    if (direct == DIRECT_CONTACT_TEXTS().constEnd())
        return;
    // Walks over whatever keys the language has, in no particular order; that is harmless because
    // the keys within one hash are distinct and no insert affects another.
    for (auto it = direct->constBegin(); it != direct->constEnd(); ++it) {
        // Skipped so that a wording from the translation file survives this final pass.
        if (it.key() != kOpenError)
            table.insert(it.key(), it.value());
    }
}

// Must run before the translation file is merged, since it overwrites the key without looking at
// what the table holds. For a translated language this replaces the English failure text that came
// with the copy of the English table, so an untranslated key still shows a message in the right
// language.
void lay_contact_fallback_texts(TextTable& table, const QString& code)
{
    const auto direct = DIRECT_CONTACT_TEXTS().constFind(code);
    // The check with contains matters because value would return an empty string for a missing
    // key, and inserting that would blank the text already in the table. Without the entry the
    // table is left untouched.
    if (direct != DIRECT_CONTACT_TEXTS().constEnd() && direct->contains(kOpenError))
        table.insert(kOpenError, direct->value(kOpenError));
}

}  // namespace zaruza
