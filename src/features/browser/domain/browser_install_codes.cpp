#include "features/browser/domain/browser_install_codes.h"

namespace korvel::browser {

const QStringList& browserInstallCodes() {
    static const QStringList codes{
        QStringLiteral("browser_manifest_not_configured"),
        QStringLiteral("browser_update_key_not_configured"),
        QStringLiteral("browser_update_key_invalid"),
        QStringLiteral("browser_manifest_envelope_invalid"),
        QStringLiteral("browser_manifest_payload_invalid"),
        QStringLiteral("browser_manifest_signature_invalid"),
        QStringLiteral("browser_manifest_schema_invalid"),
        QStringLiteral("browser_manifest_fields_invalid"),
        QStringLiteral("browser_download_origin_invalid"),
        QStringLiteral("browser_archive_length_mismatch"),
        QStringLiteral("browser_archive_too_large"),
        QStringLiteral("browser_archive_incomplete"),
        QStringLiteral("browser_archive_sha256_mismatch"),
        QStringLiteral("browser_archive_entry_limit"),
        QStringLiteral("browser_archive_expanded_too_large"),
        QStringLiteral("browser_archive_path_invalid"),
        QStringLiteral("browser_inventory_missing"),
        QStringLiteral("browser_inventory_attestation_missing"),
        QStringLiteral("browser_inventory_attestation_invalid"),
        QStringLiteral("browser_inventory_attestation_mismatch"),
        QStringLiteral("browser_inventory_invalid"),
        QStringLiteral("browser_inventory_file_set_mismatch"),
        QStringLiteral("browser_inventory_file_mismatch"),
        QStringLiteral("browser_required_runtime_missing"),
        QStringLiteral("browser_executable_missing"),
        QStringLiteral("browser_publisher_not_configured"),
        QStringLiteral("browser_authenticode_untrusted"),
        QStringLiteral("publisher_not_configured"),
        QStringLiteral("authenticode_untrusted"),
        QStringLiteral("authenticode_publisher_missing"),
        QStringLiteral("authenticode_publisher_mismatch"),
        QStringLiteral("browser_version_directory_conflict"),
        QStringLiteral("browser_release_rollback_rejected"),
        QStringLiteral("browser_pe_inventory_too_large"),
        QStringLiteral("browser_install_root_unavailable"),
    };
    return codes;
}

QString browserInstallErrorCode(const QString& failureText) {
    for (const QString& code : browserInstallCodes())
        if (failureText.contains(code))
            return code;
    return QStringLiteral("browser_install_failed");
}

} // namespace korvel::browser
