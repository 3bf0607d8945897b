/*
 * Converts stored sets into the editors' forms and turns edited forms back into the values to
 * save. The form functions start from an optional stored set, the include, exclude and list-entry
 * functions change what is being edited, and the build functions give a result, or none for an
 * empty name. The two large-set forms carry the whole protobuf message along, so fields no editor
 * touches survive a save. The two atomic builds start from a new message, so only what the form
 * holds gets into it.
 */
#include "SetResults.h"

namespace routing {

namespace {

QStringList listOf(const google::protobuf::RepeatedPtrField<std::string>& values) {
    QStringList out;
    for (const std::string& value : values) out << QString::fromStdString(value);
    return out;
}

// Clears the target first, so it ends up holding exactly these values in this order, whatever it
// held before.
void setList(google::protobuf::RepeatedPtrField<std::string>& out, const QStringList& values) {
    out.Clear();
    for (const QString& value : values) *out.Add() = value.toStdString();
}

// Removes every occurrence, walking from the back because a deletion shifts the later elements
// down. With [a, b, b] and b, index 2 goes and then index 1; a forward walk would step over the
// second b.
void take(google::protobuf::RepeatedPtrField<std::string>& from, const std::string& name) {
    for (int i = from.size() - 1; i >= 0; --i) {
        if (from.Get(i) == name) from.DeleteSubrange(i, 1);
    }
}

// The comparison is exact, so names that differ in case or spaces count as different. A name
// already present keeps its position.
void put(google::protobuf::RepeatedPtrField<std::string>& into, const std::string& name) {
    for (const std::string& present : into) {
        if (present == name) return;
    }
    *into.Add() = name;
}

// Trims only for the test; callers go on to use the text as typed.
bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

GreatDomainSetForm greatDomainSetFormOf(const std::optional<x::GreatDomainSetConfig>& stored) {
    GreatDomainSetForm form;
    if (!stored) return form;
    // The names are edited as fields of their own, while this copy keeps its old ones until the
    // build function writes over them.
    form.config = *stored;
    form.name = QString::fromStdString(stored->name());
    form.oppositeName = QString::fromStdString(stored->oppositename());
    return form;
}

GreatIpSetForm greatIpSetFormOf(const std::optional<x::GreatIPSetConfig>& stored) {
    GreatIpSetForm form;
    if (!stored) return form;
    form.config = *stored;
    form.name = QString::fromStdString(stored->name());
    return form;
}

AtomicDomainSetForm atomicDomainSetFormOf(const std::optional<db::AtomicDomainSet>& stored) {
    AtomicDomainSetForm form;
    if (!stored) return form;
    form.name = stored->name;
    // A stored set can lack this configuration; the form then has just its name, with empty lists
    // and an empty path.
    if (const auto& geosite = stored->geositeConfig) {
        form.codes = listOf(geosite->codes());
        form.attributes = listOf(geosite->attributes());
        form.filePath = QString::fromStdString(geosite->filepath());
    }
    return form;
}

AtomicIpSetForm atomicIpSetFormOf(const std::optional<db::AtomicIpSet>& stored) {
    AtomicIpSetForm form;
    if (!stored) return form;
    form.name = stored->name;
    form.inverse = stored->inverse;
    if (const auto& geoip = stored->geoIpConfig) {
        form.codes = listOf(geoip->codes());
        form.filePath = QString::fromStdString(geoip->filepath());
    }
    return form;
}

bool addListEntry(QStringList& list, QString& field) {
    if (isBlank(field)) return false;
    list.append(field);
    field.clear();
    return true;
}

// Afterwards the name is in one list only. Including b with include [a] and exclude [b, c] gives
// include [a, b] and exclude [c].
void moveSetName(google::protobuf::RepeatedPtrField<std::string>& into,
                 google::protobuf::RepeatedPtrField<std::string>& from, const QString& name) {
    const std::string text = name.toStdString();
    take(from, text);
    put(into, text);
}

void includeSet(x::GreatDomainSetConfig& config, const QString& name) {
    moveSetName(*config.mutable_innames(), *config.mutable_exnames(), name);
}
void excludeSet(x::GreatDomainSetConfig& config, const QString& name) {
    moveSetName(*config.mutable_exnames(), *config.mutable_innames(), name);
}
void includeSet(x::GreatIPSetConfig& config, const QString& name) {
    moveSetName(*config.mutable_innames(), *config.mutable_exnames(), name);
}
void excludeSet(x::GreatIPSetConfig& config, const QString& name) {
    moveSetName(*config.mutable_exnames(), *config.mutable_innames(), name);
}

std::optional<x::GreatDomainSetConfig> buildGreatDomainSetConfig(const GreatDomainSetForm& form) {
    if (form.name.isEmpty()) return std::nullopt;
    x::GreatDomainSetConfig config = form.config;
    config.set_name(form.name.toStdString());
    config.set_oppositename(form.oppositeName.toStdString());
    return config;
}

std::optional<x::GreatIPSetConfig> buildGreatIpSetConfig(const GreatIpSetForm& form) {
    if (form.name.isEmpty()) return std::nullopt;
    x::GreatIPSetConfig config = form.config;
    config.set_name(form.name.toStdString());
    return config;
}

std::optional<db::AtomicDomainSet> buildAtomicDomainSet(const AtomicDomainSetForm& form) {
    if (form.name.isEmpty()) return std::nullopt;
    // Works on copies, as the form is const. Codes [a] with b still in the field give [a, b]; the
    // pending text goes last and is not checked for duplicates.
    QStringList codes = form.codes;
    QStringList attributes = form.attributes;
    if (!isBlank(form.pendingCode)) codes.append(form.pendingCode);
    if (!isBlank(form.pendingAttribute)) attributes.append(form.pendingAttribute);
    x::GeositeConfig geosite;
    setList(*geosite.mutable_codes(), codes);
    setList(*geosite.mutable_attributes(), attributes);
    geosite.set_filepath(form.filePath.toStdString());
    return db::AtomicDomainSet{form.name, std::move(geosite), true};
}

std::optional<db::AtomicIpSet> buildAtomicIpSet(const AtomicIpSetForm& form) {
    if (form.name.isEmpty()) return std::nullopt;
    x::GeoIPConfig geoip;
    setList(*geoip.mutable_codes(), form.codes);
    geoip.set_filepath(form.filePath.toStdString());
    return db::AtomicIpSet{form.name, form.inverse, std::move(geoip)};
}

// Both name columns are read from the message, so the row cannot disagree with the configuration
// stored beside them.
db::GreatDomainSet greatDomainSetRow(const x::GreatDomainSetConfig& config) {
    return db::GreatDomainSet{QString::fromStdString(config.name()), QString::fromStdString(config.oppositename()), config};
}

} // namespace routing
