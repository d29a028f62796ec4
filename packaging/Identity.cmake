# The name the desktop knows the program by: desktop entry, icons and AppStream metainfo.
# Reverse domain name of the project's page address.
set(MILTEA_APP_ID "invalid.example.miltea")
set(MILTEA_ICON_SIZES 16 22 24 32 48 64 128 256)
