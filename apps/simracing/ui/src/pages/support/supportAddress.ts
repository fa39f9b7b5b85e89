// The maker's support address, set at build time (VITE_SUPPORT_ADDRESS).
export const SUPPORT_ADDRESS: string =
  (import.meta.env.VITE_SUPPORT_ADDRESS as string | undefined) || 'support@brannoc.com';
